#!/usr/bin/env bash
# The real program under a virtual X server, driven by synthetic keys and clicks and checked by screenshots:
# the title window alone, a key brings the main window, Start begins a game, keys move and drop pieces, the
# game ends with its message, the close picture ends the program, and the music reached the sound output. Then
# the game again with a 24-bit FLAC as its music, at sox's own level, whose STREAMINFO gives no length (as an
# encoder writing to a pipe leaves it): the music plays without a gap to its real end, then again from its start.
# Usage: play_through.sh PROGRAM OUTPUT_FOLDER   (PROGRAM's folder must hold game.mus)
set -euo pipefail

program=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
rm -f "$out/program.log"
for tool in Xvfb xdotool xwininfo import convert od awk sox; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "e2e: no program at $program" >&2; exit 1; }
[ -f "$(dirname "$program")/game.mus" ] || { echo "e2e: no game.mus beside $program" >&2; exit 1; }

work=$(mktemp -d)
e2e_name=e2e
e2e_logs=("$work/xvfb.log" "$out/program.log")
# shellcheck source=tests/support/e2e.sh
source "$(dirname "$(readlink -f "$0")")/../support/e2e.sh"
trap 'end_game_and_helpers; rm -rf "$work"' EXIT

start_xvfb 1024x768
step "virtual display $DISPLAY"

root_id() { printf '%d\n' "$(xwininfo -root | awk '/Window id:/{print $4}')"; }
# Every mapped top-level window but the root.
visible_windows() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | grep -vx "$(root_id)" || true; }
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
is_visible() { visible_windows | grep -qx "$1"; }
# Both game windows and the message box carry the game's name, so windows are told apart by their ids.
new_window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx -e "${title_id:-none}" -e "${main_id:-none}" | head -n1; }
geometry() { # prints "X Y W H" of a window
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}
step "starting the game with the disk audio driver"
(cd "$(dirname "$program")" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" exec "$program") \
  >"$out/program.log" 2>&1 &
game_pid=$!

wait_for 20 window_named "$main_title" || fail "the title window never appeared"
title_id=$(window_named "$main_title")
[ "$(visible_windows | wc -l)" -eq 1 ] || fail "more than the title window is on screen: $(for w in $(visible_windows); do xdotool getwindowname "$w"; geometry "$w"; done | tr "\n" " ")"
read -r tx ty tw th < <(geometry "$title_id")
[ "$tw" -eq 792 ] && [ "$th" -eq 566 ] || fail "title window is ${tw}x${th}, not 792x566"
step "title window alone at $tx,$ty"

# The words slide in together and settle within a second; on a loaded machine the label may be painted later,
# so the picture at rest is taken again until it shows.
sleep 0.35
shot title-sliding
sleep 1.2
label_shown() { shot title-at-rest && [ "$(lime_pixels title-at-rest $((tx + 720)) $((ty + 544)) 65 13)" -gt 5 ]; }
wait_for 10 label_shown || fail "no \"Alpha Version\" label"

step "a key brings the main window"
xdotool mousemove $((tx + 400)) $((ty + 300))
xdotool key space
wait_for 10 new_window_named "$main_title" || fail "the main window did not come up after a key"
main_id=$(new_window_named "$main_title")
read -r mx my mw mh < <(geometry "$main_id")
[ "$mw" -eq 792 ] && [ "$mh" -eq 566 ] || fail "main window is ${mw}x${mh}"
is_visible "$title_id" || fail "the title window went away"
sleep 0.3
shot main-window

# Takes screenshot $1 again and again, for up to $2 seconds, until the rest of the line succeeds on it.
shoot_until() {
  local name=$1 tries=$(($2 * 5)); shift 2
  while [ "$tries" -gt 0 ]; do
    shot "$name"
    cells "$name"
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
floor_and_empty_well() { occupied "$1" 5 24 && row_empty "$1" 23; }
landed() { ! row_empty "$1" 23; }

step "Start begins a game"
xdotool mousemove $((mx + 117)) $((my + 524)) click 1
shoot_until game-started 10 floor_and_empty_well game-started || fail "no empty well with its floor after Start"
xdotool mousemove $((mx + 400)) $((my + 300))

step "keys move and drop pieces"
xdotool key Up
shoot_until first-drop 10 landed first-drop || fail "Up did not drop the piece to the floor"
column_has_tile first-drop 1 && fail "a piece dropped without moving reached column 1"
xdotool key space Left Left Left Left Left Up
shoot_until game-in-progress 10 column_has_tile game-in-progress 1 || fail "Left did not move the second piece to the wall"

step "dropping pieces until the game ends"
shot_stacking() { sleep 0.3; shot game-stacking; }
drop_pieces_until_game_over 60 20 shot_stacking
sleep 0.2
shot game-over
box_id=$(new_window_named "$main_title")
read -r bx by bw bh < <(geometry "$box_id")
step "game-over box ${bw}x${bh} at $bx,$by"
[ "$bw" -lt 792 ] || fail "the second window is not a message box"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
xdotool key Return
box_gone() { ! box_up; }
wait_for 10 box_gone || fail "the game-over message did not close"

step "the close picture ends the program"
xdotool mousemove $((mx + 770)) $((my + 18)) click 1
expect_game_to_end 15 "the close picture"

step "the music reached the sound output"
[ -s "$work/audio.raw" ] || fail "nothing was written to the audio output"
peak=$(head -c 4000000 "$work/audio.raw" | od -An -v -t f4 -w4 |
       awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {printf "%.4f", m}')
step "audio output $(stat -c %s "$work/audio.raw") bytes, peak $peak"
awk -v p="$peak" 'BEGIN{exit !(p > 0.01)}' || fail "the audio output is silent"

step "a 24-bit FLAC without a length as the music plays to its end, then from its start"
# Three seconds at sox's own level (told no volume): half a second at 880 Hz marks the start,
# then 440 Hz; sox writing to a pipe what it reads from one leaves the total 0.
mkdir "$work/flac-game"
ln -s "$program" "$work/flac-game/$(basename "$program")"
sox -n -r 44100 -c 2 -p synth 0.5 sine 880 >"$work/start.sox"
sox -n -r 44100 -c 2 -p synth 2.5 sine 440 >"$work/rest.sox"
sox "$work/start.sox" "$work/rest.sox" -t s32 - | sox -t s32 -r 44100 -c 2 - -b 24 -t flac - | cat >"$work/flac-game/game.mus"
bits=$(soxi -b "$work/flac-game/game.mus")
[ "$bits" -eq 24 ] || fail "sox wrote a $bits-bit FLAC: the test needs 24 bits"
# STREAMINFO's 36-bit total: the low half of byte 21 and bytes 22 to 25.
total=$(od -An -v -t u1 -j 21 -N 5 "$work/flac-game/game.mus" | awk '{print ($1 % 16) + $2 + $3 + $4 + $5}')
[ "$total" -eq 0 ] || fail "sox wrote the FLAC's total of samples ($total): the test needs it left out"
(cd "$work/flac-game" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/flac.raw" exec "$program") \
  >>"$out/program.log" 2>&1 &
game_pid=$!
# The music starts with the program; the title window's timer, every two seconds, starts it again once it ended.
sleep 9
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
game_pid=""
# The left channel in blocks of 10 ms: silent, high (880 Hz, about 17 zero crossings) or low (440 Hz, about 9);
# then runs of blocks of one kind, printed as "kind blocks".
od -An -v -t f4 -w8 "$work/flac.raw" | awk '
  { v = $1; a = v < 0 ? -v : v; if (a > peak) peak = a
    if (n > 0 && (v < 0) != (last < 0)) crossings++
    last = v; n++
    if (n == 441) {
      kind = peak < 0.01 ? "silent" : crossings >= 14 ? "high" : crossings >= 5 ? "low" : "other"
      if (kind == run) { count++ } else { if (run != "") print run, count; run = kind; count = 1 }
      n = 0; peak = 0; crossings = 0
    } }
  END { if (run != "") print run, count }' >"$work/flac-runs"
step "the FLAC as played, in 10 ms blocks: $(tr '\n' ' ' <"$work/flac-runs")"
# Leading silence, then the whole tone without a gap: 0.5 s high and 2.5 s low less the engine's 50 ms margin,
# then silence until the timer, then the start again. A block where the sound starts or changes is part one kind,
# part another, and may be a run of its own.
awk '
  { kinds[NR] = $1; counts[NR] = $2 }
  END {
    i = 1
    while (i <= NR && (kinds[i] == "silent" || counts[i] <= 2)) i++
    if (kinds[i] != "high" || counts[i] < 45) exit 1
    sounding = 0
    for (; i <= NR && !(kinds[i] == "silent" && counts[i] > 2); i++) sounding += counts[i]
    if (sounding < 285 || sounding > 305) exit 2
    if (i > NR || counts[i] > 210) exit 3
    for (i++; i <= NR && counts[i] <= 2; i++) {}
    if (kinds[i] != "high" || counts[i] < 45) exit 4
  }' "$work/flac-runs" || fail "the FLAC did not play whole and then again from its start (check $?)"
step "passed"
