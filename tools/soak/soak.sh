#!/usr/bin/env bash
# Long run of the real game under its own virtual X server: random games one after another with the music
# looping, each "Game Over" box dismissed and a new game started, while the game's RSS, threads, open files and
# CPU use are sampled every 30 s into a CSV; at the end it prints their growth per 10 minutes after a warm-up.
# Usage: tools/soak/soak.sh BUILD_DIR MINUTES [MUSIC_FILE]
#   BUILD_DIR holds the built vextil (and game.mus beside it); MUSIC_FILE, when given, is played instead of the
#   build's game.mus. The game runs in a private folder holding a copy of the music as game.mus.
#   Environment: SOAK_CSV (default soak-<date>.csv in the current folder), SOAK_INTERVAL_S (30),
#   SOAK_WARMUP_MIN (5, or a third of the run when that is shorter), SOAK_SEED (random keys' seed).
# Exit status: 0 when the game lasted the whole run, 1 when it died or stopped answering.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
build=$(readlink -f "$1")
minutes=$2
music=${3:-$build/game.mus}
game="$build/vextil"
interval=${SOAK_INTERVAL_S:-30}
csv=$(readlink -f "${SOAK_CSV:-soak-$(date +%Y%m%d-%H%M%S).csv}")
[ -x "$game" ] || { echo "soak: no game at $game (cmake --build $build --target vextil)" >&2; exit 2; }
[ -f "$music" ] || { echo "soak: no music file $music" >&2; exit 2; }
[[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || { echo "soak: MINUTES must be a whole number above 0" >&2; exit 2; }
for tool in Xvfb xwininfo xdotool awk; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is missing (run scripts/setup.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb=""
game_pid=""
driver=""
cleanup() {
  [ -n "$driver" ] && kill "$driver" 2>/dev/null || true
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/game"
export XDG_RUNTIME_DIR="$work/runtime"
# The game's own folder: a copy of the music, so the build's game.mus is never touched.
cp "$music" "$work/game/game.mus"

log() { echo "soak: [$(date +%H:%M:%S)] $*" >&2; }
# Polls a command every 50 ms for up to $1 seconds.
wait_for() {
  local tries=$(($1 * 20)); shift
  while [ "$tries" -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05; tries=$((tries - 1))
  done
  return 1
}

# shellcheck source=tools/shell/virtual_x.sh
source "$(dirname "$(readlink -f "$0")")/../shell/virtual_x.sh"
start_virtual_x 1024x768 "$work/display" "$work/xvfb.log" || { echo "soak: $virtual_x_problem" >&2; exit 1; }
xvfb=$virtual_x_pid

(cd "$work/game" && SDL_AUDIODRIVER=dummy exec "$game") >"$work/game.log" 2>&1 &
game_pid=$!
log "game $game (pid $game_pid) on $DISPLAY, music $(basename "$music") ($(stat -c %s "$music") bytes)"

name='^Torvane Mardle Vextil$'
window_named() { xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true; }
window_up() { [ -n "$(window_named)" ]; }
wait_for 30 window_up || { echo "soak: the title window never appeared" >&2; tail -n 20 "$work/game.log" >&2; exit 1; }
title_id=$(window_named)
# Every window of the game's name but the title and main windows: the "Game Over" box.
other_window() { xdotool search --onlyvisible --name "$name" 2>/dev/null | grep -vx -e "$title_id" -e "${main_id:-none}" | head -n1 || true; }
other_window_up() { [ -n "$(other_window)" ]; }
read -r tx ty < <(xdotool getwindowgeometry --shell "$title_id" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
xdotool mousemove $((tx + 400)) $((ty + 300)) key space
main_id=""
wait_for 15 other_window_up || { echo "soak: the main window did not come up after a key" >&2; exit 1; }
main_id=$(other_window)
read -r mx my < <(xdotool getwindowgeometry --shell "$main_id" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
log "main window at $mx,$my"

# Plays games for ever: a click on Start (a no-op while a game runs, Start being disabled then), then a few
# random keys over the well, then a look for the "Game Over" box, which Return dismisses. Each game counted
# adds a line to games.txt.
RANDOM=${SOAK_SEED:-$$}
keys=(Left Right Left Right space Down Up Up)
drive() {
  set +e
  while true; do
    xdotool mousemove $((mx + 117)) $((my + 524)) click 1 mousemove $((mx + 400)) $((my + 300)) 2>/dev/null || true
    for _ in 1 2 3 4 5 6; do
      xdotool key "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null || true
      sleep 0.12
    done
    box=$(other_window)
    if [ -n "$box" ]; then
      read -r bx by bw bh < <(xdotool getwindowgeometry --shell "$box" |
        awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
      xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) key Return 2>/dev/null || true
      date +%s >>"$work/games.txt"
      sleep 0.3
    fi
  done
}
drive &
driver=$!

tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
echo "elapsed_s,rss_kib,threads,open_files,cpu_percent,games" >"$csv"
start=$(date +%s)
end=$((start + minutes * 60))
before=$(cpu_ticks)
last=$start
status=0
while true; do
  now=$(date +%s)
  [ "$now" -ge "$end" ] && break
  sleep $((interval < end - now ? interval : end - now))
  if ! kill -0 "$game_pid" 2>/dev/null; then
    log "the game ended by itself"; tail -n 20 "$work/game.log" >&2; status=1; break
  fi
  now=$(date +%s)
  after=$(cpu_ticks)
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$game_pid/status")
  files=$(find "/proc/$game_pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  cpu=$(awk -v d=$((after - before)) -v t="$tick" -v s=$((now - last)) 'BEGIN {printf "%.1f", (s > 0) ? 100 * d / t / s : 0}')
  games=$( [ -f "$work/games.txt" ] && wc -l <"$work/games.txt" || echo 0)
  echo "$((now - start)),$rss,$threads,$files,$cpu,$games" >>"$csv"
  log "$((now - start)) s: RSS $((rss / 1024)) MiB, $threads threads, $files files, CPU $cpu %, $games games"
  before=$after
  last=$now
done
kill "$driver" 2>/dev/null || true
wait "$driver" 2>/dev/null || true
driver=""

# A game that no longer answers to X is as bad as one that died.
if [ "$status" -eq 0 ] && ! xdotool search --name "$name" >/dev/null 2>&1; then
  log "the game's windows are gone"; status=1
fi

# Least-squares slope of each column against time, per 10 minutes, over the samples after the warm-up;
# also the first and last of those samples.
warmup=${SOAK_WARMUP_MIN:-5}
[ $((warmup * 3)) -gt "$minutes" ] && warmup=$((minutes / 3))
echo
echo "soak: $minutes min, music $(basename "$music"), CSV $csv"
awk -F, -v warm=$((warmup * 60)) '
  NR == 1 { next }
  { games = $6 }
  $1 < warm { next }
  {
    n++; t = $1; sx += t; sxx += t * t
    for (c = 2; c <= 5; c++) { v[c] = $c; sy[c] += v[c]; sxy[c] += t * v[c]; if (n == 1) first[c] = v[c]; last[c] = v[c] }
    if (n == 1) t0 = t; t1 = t
  }
  END {
    if (n < 2) { print "soak: fewer than two samples after the warm-up of " warm " s"; exit 1 }
    d = n * sxx - sx * sx
    printf "games played: %d; samples after the %d s warm-up: %d (%d s to %d s)\n", games, warm, n, t0, t1
    printf "%-22s %12s %12s %22s\n", "", "first", "last", "growth per 10 min (fit)"
    split("RSS KiB,threads,open files,CPU %", label, ",")
    for (c = 2; c <= 5; c++) {
      slope = (n * sxy[c] - sx * sy[c]) / d * 600
      printf "%-22s %12s %12s %22.2f\n", label[c - 1], first[c], last[c], slope
    }
  }' "$csv"
exit "$status"
