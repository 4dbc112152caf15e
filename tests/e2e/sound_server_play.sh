#!/usr/bin/env bash
# The game's music through a desktop's sound server (PipeWire or PulseAudio, headless with a null sink in a private
# folder), recorded from the sink's monitor and compared with what SDL's disk driver renders of the same music.
# Usage: sound_server_play.sh CASE SERVER DRIVER PROGRAM FIRST_FRAME_PROBE SOUND_COMPARE OUTPUT_FOLDER
#   CASE     music    the music as recorded equals the rendering from the song's start: no silence inside the
#                     song, no jump
#            restart  the server's processes all end and start again 5 s later: the music is back soon after
#                     the server answers, and plays right from there
#            stopped  the server is stopped (SIGSTOP) before the game starts: the first window comes as soon as
#                     without any sound device, keys work, and the music starts from its beginning once the
#                     server is continued
#            none     no server and no sound card: the first window as soon as with the dummy driver, and the
#                     game prints nothing
#   SERVER   pipewire, pulseaudio (none for CASE none)
#   DRIVER   default (SDL chooses, as for a player) or an SDL_AUDIODRIVER value (pipewire)
# Exits 77 (skipped) where a sound card is present, for CASE none.
set -euo pipefail

case_name=$1 server=$2 driver=$3
program=$(readlink -f "$4")
probe=$(readlink -f "$5")
compare=$(readlink -f "$6")
out=$(mkdir -p "$7" && readlink -f "$7")/sound-$case_name-$server-$driver
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done
for file in "$program" "$probe" "$compare"; do [ -x "$file" ] || { echo "e2e: no program at $file" >&2; exit 1; }; done
game_dir=$(dirname "$program")
[ -f "$game_dir/game.mus" ] || { echo "e2e: no game.mus beside $program" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"

work=$(mktemp -d)
e2e_name="sound $case_name $server $driver"
e2e_logs=("$out/program.log" "$out/program.err" "$work/server/server.log")
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/support/e2e.sh
source "$here/../support/e2e.sh"
# shellcheck source=tools/shell/sound_server.sh
source "$here/../../tools/shell/sound_server.sh"
# A failed run leaves its rendering and recordings beside its log, to be looked at.
# The clean-up runs whole whatever fails in it, and keeps the script's status.
trap 'status=$?; set +e; end_game_and_helpers; sound_server_end
      [ "$status" -eq 0 ] || mv "$work"/*.raw "$out"/ 2>/dev/null; rm -rf "$work"; exit "$status"' EXIT

# A rendering this long covers every recording made here.
rendering_s=40
# The music must be back this soon after the server answers again (after a restart, or once continued): the
# game's stream on the server, and the music from the moment the sink plays.
music_back_ms=2000
# Seconds of music the recordings are compared over.
music_s=${SOUND_E2E_MUSIC_S:-25}

sound_server_setup "$server" "$work/server" || fail "$sound_server_problem"
unset SDL_AUDIODRIVER SDL_AUDIODEVICE
game_env=()
[ "$driver" = default ] || game_env=("SDL_AUDIODRIVER=$driver")

start_xvfb 1024x768
step "virtual display $DISPLAY"
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
main_window_up() { [ "$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null | wc -l)" -ge 2 ]; }

# The game started by the first-frame probe, its standard output in program.log beside the probe's own line and its
# errors in program.err; leaves the first frame's milliseconds in frame_ms and the game in game_pid. $1 is how long
# to wait for the frame, in ms; the rest is what the game runs under (env assignments, or a command such as
# without_sound_server).
probe_line='^([0-9.]+ [0-9]+ [0-9.]+|timeout [0-9]+)$'
start_game() {
  local timeout_ms=$1 line
  shift
  (cd "$game_dir" && "$@" "$probe" 836 645 65 13 "$timeout_ms" "$program") >"$out/program.log" 2>"$out/program.err" || true
  line=$(grep -E "$probe_line" "$out/program.log" | head -n1 || true)
  frame_ms=${line%% *}
  game_pid=$(awk '{print $2}' <<<"$line")
  [ "$frame_ms" != timeout ] && [ -n "$frame_ms" ]
}

end_game() {
  [ -n "$game_pid" ] || return 0
  kill "$game_pid" 2>/dev/null || true
  local i
  for i in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$game_pid" 2>/dev/null || true
  game_pid=""
}

# The game's music as SDL's disk driver renders it, as fast as it can, into $work/rendering.raw, from the song's
# first sound: the disk driver writes silence as fast as it can too, from the device's opening until the music
# starts, and on a loaded machine those few milliseconds of the game's start become seconds of silence.
render_music() {
  step "rendering $rendering_s s of the music with the disk driver"
  local bytes=$((rendering_s * 44100 * 8)) first skip
  (cd "$game_dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE="$work/rendering.raw" \
    exec "$program") >"$work/rendering.log" 2>&1 &
  game_pid=$!
  wait_for 60 holds_music "$work/rendering.raw" "$rendering_s" || fail "the disk driver did not render $rendering_s s of music"
  end_game
  first=$("$compare" --first-sound "$work/rendering.raw")
  skip=$(awk -v ms="$first" 'BEGIN {printf "%d", int(ms * 44.1) * 8}')
  # It went on while it was being ended.
  tail -c +$((skip + 1)) "$work/rendering.raw" >"$work/song.raw"
  truncate -s "$bytes" "$work/song.raw"
  mv "$work/song.raw" "$work/rendering.raw"
  step "the rendering's first sound at $first ms: the rendering begins there"
}

# Whether the recording $1 holds sound yet.
sounds() { "$compare" --first-sound "$1" >/dev/null; }
# Whether the recording $1 holds $2 seconds after its first sound.
holds_music() {
  local first
  first=$("$compare" --first-sound "$1") || return 1
  awk -v size="$(stat -c %s "$1")" -v first="$first" -v s="$2" 'BEGIN {exit !(size / 8 / 44100 >= first / 1000 + s)}'
}
# Compares the recording $1 with the rendering; its report in $out/$2.txt.
compare_with_rendering() {
  local status=0
  "$compare" "$work/rendering.raw" "$1" >"$out/$2.txt" || status=$?
  step "$2: $(grep -E '^(from_ms|compared_ms|correlation|gaps|jumps|gap|jump) ' "$out/$2.txt" | tr '\n' ' ')"
  return "$status"
}
# Fails with $2 unless the comparison $1 (compare_with_rendering's name) began at the song's start: its first note
# is within the rendering's first quarter of a second.
expect_song_start() {
  awk '/^from_ms / {exit !($2 <= 250)}' "$out/$1.txt" ||
    fail "$2: the recording begins $(awk '/^from_ms / {print $2}' "$out/$1.txt") ms into the song"
}
# The game's stream on the server: a sink input of a client with the game's process id (SDL's pipewire driver names
# its stream "SDL Application"); show_stream logs its buffering and the way it came.
game_stream_id() {
  local clients
  clients=$(timeout 2 pactl list clients 2>/dev/null |
    awk -v pid="$game_pid" '/^Client #/ {id = substr($2, 2)} $0 ~ "application.process.id = \"" pid "\"" {print id}')
  [ -n "$clients" ] || return 1
  timeout 2 pactl list sink-inputs 2>/dev/null | awk -v clients=" $(tr '\n' ' ' <<<"$clients")" \
    '/^Sink Input #/ {id = substr($3, 2)} /^\tClient: / && index(clients, " " $2 " ") {print id; found = 1} END {exit !found}'
}
game_stream() { game_stream_id >/dev/null; }
show_stream() {
  timeout 2 pactl list sink-inputs >"$out/sink-inputs.txt" 2>&1 || true
  step "the game's stream: $(grep -E 'client.api|application.name|node.latency|pulse.attr' "$out/sink-inputs.txt" | tr -s ' \t\n' ' ')"
}

# The music back in the recording $1 after the server answered again at $2 (now_ms), $3 saying how, the recording
# $4 bytes long then: the game's
# stream on the server within music_back_ms of that, and the music within music_back_ms of the sink playing again
# (the recording growing). PulseAudio's null sink, started with no client, first sleeps for its longest latency
# (2 s) before it plays anything from anyone, the recorder's silence included: a client's lower latency counts only
# once it wakes.
expect_music_back() {
  local recording=$1 since=$2 how=$3 size=$4 deadline
  stream_ms="" playing_ms="" music_ms=""
  deadline=$((since + 10000))
  while [ -z "$music_ms" ] && [ "$(now_ms)" -lt "$deadline" ]; do
    [ -n "$stream_ms" ] || ! game_stream || stream_ms=$(($(now_ms) - since))
    [ -n "$playing_ms" ] || [ "$(stat -c %s "$recording")" -le "$size" ] || playing_ms=$(($(now_ms) - since))
    [ -z "$playing_ms" ] || ! sounds "$recording" || music_ms=$(($(now_ms) - since))
    sleep 0.05
  done
  [ -n "$music_ms" ] ||
    fail "no music within 10 s of $how (the game's stream after ${stream_ms:-no} ms, the sink playing after ${playing_ms:-no} ms)"
  step "after $how: the game's stream in ${stream_ms:-?} ms, the sink playing in $playing_ms ms, the music in $music_ms ms"
  [ -n "$stream_ms" ] && [ "$stream_ms" -le "$music_back_ms" ] ||
    fail "the game's stream came back ${stream_ms:-later than $music_ms} ms after $how, more than $music_back_ms ms"
  [ $((music_ms - playing_ms)) -le "$music_back_ms" ] ||
    fail "the music came $((music_ms - playing_ms)) ms after the sink played again ($music_ms ms after $how), more than $music_back_ms ms"
}

check_no_card() {
  if [ -r /proc/asound/cards ] && ! grep -q 'no soundcards' /proc/asound/cards; then
    echo "e2e: this machine has a sound card; the case without one cannot be made here" >&2
    exit 77
  fi
}

case "$case_name" in
  music)
    render_music
    sound_server_start || fail "$sound_server_problem"
    sound_record_start "$work/recording.raw" || fail "$sound_server_problem"
    step "the $server server answers; the game with the $driver driver"
    start_game 20000 env "${game_env[@]}" || fail "no first window"
    step "first window after $frame_ms ms"
    wait_for 20 game_stream || fail "the game's stream never reached the server"
    show_stream
    wait_for $((music_s + 30)) holds_music "$work/recording.raw" "$music_s" || fail "less than $music_s s of music were recorded"
    sound_record_stop
    end_game
    compare_with_rendering "$work/recording.raw" comparison ||
      fail "the music recorded from the sink differs from the rendering (see $out/comparison.txt)"
    expect_song_start comparison "the music did not start from its beginning"
    ;;

  restart)
    render_music
    sound_server_start || fail "$sound_server_problem"
    sound_record_start "$work/before.raw" || fail "$sound_server_problem"
    start_game 20000 env "${game_env[@]}" || fail "no first window"
    wait_for 20 game_stream || fail "the game's stream never reached the server"
    show_stream
    wait_for 20 holds_music "$work/before.raw" 3 || fail "no music before the restart"
    step "the server's processes all end; it starts again in 5 s"
    sound_record_stop
    sound_server_restart 5 || fail "$sound_server_problem"
    answered=$(now_ms)
    sound_record_start "$work/after.raw" || fail "$sound_server_problem"
    expect_music_back "$work/after.raw" "$answered" "the server answered" 0
    wait_for 30 holds_music "$work/after.raw" 8 || fail "the music did not go on after the restart"
    sound_record_stop
    end_game
    compare_with_rendering "$work/before.raw" before || fail "the music before the restart differs from the rendering"
    compare_with_rendering "$work/after.raw" after || fail "the music after the restart differs from the rendering"
    ;;

  stopped)
    render_music
    # The bound: the slowest of three starts without any sound server, with half as much again and a quarter
    # of a second for what the machine does meanwhile.
    slowest=0
    for _ in 1 2 3; do
      start_game 20000 without_sound_server env "${game_env[@]}" || fail "no first window without a sound server"
      end_game
      slowest=$(awk -v a="$slowest" -v b="$frame_ms" 'BEGIN {print (b > a) ? b : a}')
    done
    bound_ms=$(awk -v s="$slowest" 'BEGIN {printf "%d", 1.5 * s + 250}')
    step "without a sound server the first window comes within $slowest ms"
    sound_server_start || fail "$sound_server_problem"
    sound_record_start "$work/recording.raw" || fail "$sound_server_problem"
    sound_server_freeze
    step "the $server server stopped; the game with the $driver driver"
    start_game "$bound_ms" env "${game_env[@]}" ||
      fail "no first window within $bound_ms ms with the server stopped (without a server: $slowest ms)"
    step "first window after $frame_ms ms"
    xdotool mousemove 512 384 key space
    wait_for 10 main_window_up || fail "a key did not bring the main window while the server was stopped"
    step "a key brought the main window"
    sounds "$work/recording.raw" && fail "music was recorded while the server was stopped"
    stopped_size=$(stat -c %s "$work/recording.raw")
    sound_server_thaw
    continued=$(now_ms)
    wait_for 10 sound_server_answers || fail "the server did not answer once continued"
    expect_music_back "$work/recording.raw" "$continued" "the server was continued" "$stopped_size"
    wait_for 30 holds_music "$work/recording.raw" 8 || fail "the music did not go on"
    sound_record_stop
    end_game
    compare_with_rendering "$work/recording.raw" comparison || fail "the music differs from the rendering"
    expect_song_start comparison "the music did not start from its beginning once the server was continued"
    ;;

  none)
    check_no_card
    # Starts alternate, so that what the machine does meanwhile weighs on both alike.
    : >"$work/dummy" && : >"$work/none" && : >"$work/printed"
    for _ in 1 2 3 4 5; do
      start_game 20000 without_sound_server env SDL_AUDIODRIVER=dummy || fail "no first window with the dummy driver"
      end_game
      echo "$frame_ms" >>"$work/dummy"
      start_game 20000 without_sound_server env "${game_env[@]}" || fail "no first window without a sound server"
      end_game
      echo "$frame_ms" >>"$work/none"
      # Beside the probe's line the game prints nothing.
      { grep -vE "$probe_line" "$out/program.log" || true; cat "$out/program.err"; } >>"$work/printed"
    done
    median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
    dummy_ms=$(median <"$work/dummy")
    none_ms=$(median <"$work/none")
    step "first window, median of 5: dummy driver $dummy_ms ms ($(tr '\n' ' ' <"$work/dummy")), no device $none_ms ms ($(tr '\n' ' ' <"$work/none"))"
    step "printed without a device in 5 starts: $(wc -l <"$work/printed") lines"
    problems=""
    awk -v a="$none_ms" -v b="$dummy_ms" 'BEGIN {exit !(a <= 1.3 * b)}' ||
      problems="the first window without a sound device ($none_ms ms) is more than 1.3 times that with the dummy driver ($dummy_ms ms); "
    [ -s "$work/printed" ] && problems+="the game printed, without a sound server or card: $(sort "$work/printed" | uniq -c | head -n 12)"
    [ -z "$problems" ] || fail "$problems"
    ;;

  *) fail "no such case: $case_name" ;;
esac
step "passed"
