#!/usr/bin/env bash
# Whole-program figures of the game beside a bare Qt window that does nothing, both under the same virtual
# X server in the same run: time from start to the first painted frame, memory (RSS) after ten seconds on the
# title screen and during a game, CPU use (percent of one core) on the title screen and during a game with the
# wake-ups of the program's main thread, and the same start-up and memory with an hour-long Ogg Vorbis stream
# as the music, which is then played to its end and started again through the audio engine; likewise an hour-long
# FLAC whose STREAMINFO gives no length, as sox writes it to a pipe. Then the title screen with the sound going to
# PipeWire (headless, with a null sink, started by tools/shell/sound_server.sh in a private folder), through SDL's
# own choice of driver and through its pipewire driver: the CPU of the game and the server together, and the
# wake-ups of SDL's audio thread, beside the dummy driver's.
# Usage: tools/bench/program_figures.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR (default build), a build folder, gets vextil, tools/bench/bare_window, tools/bench/silent_program,
#   tools/bench/first_frame_probe and tools/bench/stream_probe built first (a folder that is no build folder must
#   hold them already, with game.mus beside vextil); RUNS (default 5)
#   start-ups of each are timed. The silent program is the game over the test layer that plays nothing: its first
#   frame, printed beside the game's, shows what readying SDL and the song before the first window costs.
#   Sound goes to SDL's dummy driver, or to its disk driver where what is played is checked. The hour-long
#   streams are made once with sox and kept in BUILD_DIR/bench-music.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/virtual_display.sh
source tools/shell/sound_server.sh
build=$(readlink -f "${1:-build}")
runs=${2:-5}
game="$build/vextil"
bare="$build/tools/bench/bare_window"
silent="$build/tools/bench/silent_program"
probe="$build/tools/bench/first_frame_probe"
stream_probe="$build/tools/bench/stream_probe"
# What it measures is built first, when BUILD_DIR is a build folder.
targets=(vextil bare_window silent_program first_frame_probe stream_probe)
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target "${targets[@]}" >&2
fi
for file in "$game" "$bare" "$silent" "$probe" "$stream_probe"; do
  [ -x "$file" ] || { echo "missing $file: cmake --build $build --target ${targets[*]}" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "sox is needed to make the hour-long stream (apt-get install sox)" >&2; exit 1; }

# The hour-long stream, and a game folder whose game.mus is that stream.
long="$build/bench-music/hour.ogg"
if [ ! -s "$long" ]; then
  echo "making an hour of Ogg Vorbis with sox (once)..." >&2
  mkdir -p "$(dirname "$long")"
  sox -n -r 44100 -c 2 "$long.part.ogg" synth 3600 sine 220 sine 330 vol 0.3 && mv "$long.part.ogg" "$long"
fi
long_flac="$build/bench-music/hour-without-length.flac"
if [ ! -s "$long_flac" ]; then
  echo "making an hour of FLAC without a length with sox (once)..." >&2
  mkdir -p "$(dirname "$long_flac")"
  sox -n -r 44100 -c 2 -t s16 - synth 3600 sine 220 sine 330 vol 0.3 | sox -t s16 -r 44100 -c 2 - -t flac - |
    cat >"$long_flac.part" && mv "$long_flac.part" "$long_flac"
fi
# STREAMINFO's 36-bit total of samples: the low half of byte 21 and bytes 22 to 25.
flac_total=$(od -An -v -t u1 -j 21 -N 5 "$long_flac" | awk '{print ($1 % 16) + $2 + $3 + $4 + $5}')
[ "$flac_total" -eq 0 ] || { echo "$long_flac gives a total of samples; it should give none" >&2; exit 1; }

start_bench_session
trap 'sound_server_end; end_bench_session' EXIT
mkdir "$work/long-game"
ln -s "$game" "$work/long-game/vextil"
ln -s "$long" "$work/long-game/game.mus"
mkdir "$work/flac-game"
ln -s "$game" "$work/flac-game/vextil"
ln -s "$long_flac" "$work/flac-game/game.mus"

start_virtual_display "$work/display"
tick=$(getconf CLK_TCK)

# Starts $1 in the folder $2 (default the game's); prints "<first frame ms> <pid> <CPU ms by then>".
start() { (cd "${2:-$build}" && "$probe" "${first_frame_label[@]}" 20000 "$1"); }
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches:/ {print $2}' "/proc/$1/task/$1/status"; }
rss_mib() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
# The wake-ups (voluntary context switches) so far of the SDL audio thread (SDLAudioP<n>) of $1; 0 without one.
audio_wakeups() {
  local task count=0
  for task in /proc/"$1"/task/*; do
    case "$(cat "$task/comm" 2>/dev/null)" in
      SDLAudioP*) count=$((count + $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$task/status"))) ;;
    esac
  done
  echo "$count"
}
# CPU percent of one core used by $1 over the next $2 seconds, the main thread's wake-ups a second, and those of
# SDL's audio thread.
cpu_over() {
  local before after woke_before woke_after audio_before audio_after
  before=$(cpu_ticks "$1"); woke_before=$(wakeups "$1"); audio_before=$(audio_wakeups "$1")
  sleep "$2"
  after=$(cpu_ticks "$1"); woke_after=$(wakeups "$1"); audio_after=$(audio_wakeups "$1")
  awk -v d=$((after - before)) -v t="$tick" -v s="$2" -v w=$((woke_after - woke_before)) \
    -v a=$((audio_after - audio_before)) 'BEGIN {printf "%.1f %.0f %.0f\n", 100 * d / t / s, w / s, a / s}'
}
echo "first frame, $runs start-ups of each, alternating..." >&2
for _ in $(seq "$runs"); do
  for subject in bare game silent long flac; do
    program=$game; folder=$build
    [ "$subject" = bare ] && program=$bare
    [ "$subject" = silent ] && program=$silent
    [ "$subject" = long ] && folder=$work/long-game
    [ "$subject" = flac ] && folder=$work/flac-game
    read -r ms pid cpu < <(start "$program" "$folder")
    bench_pids+=("$pid")
    echo "$ms" >>"$work/frame-$subject"
    echo "$cpu" >>"$work/frame-cpu-$subject"
    stop "$pid"
  done
done

echo "steady state, ten seconds each..." >&2
read -r _ bare_pid _ < <(start "$bare"); bench_pids+=("$bare_pid")
sleep 2
read -r bare_cpu bare_woke _ < <(cpu_over "$bare_pid" 8)
bare_rss=$(rss_mib "$bare_pid")
stop "$bare_pid"

read -r _ game_pid _ < <(start "$game"); bench_pids+=("$game_pid")
sleep 2
read -r title_cpu title_woke title_audio_woke < <(cpu_over "$game_pid" 8)
title_rss=$(rss_mib "$game_pid")

# A key brings the main window over the title window; Start begins a game, played with a few keys a second
# and left to gravity otherwise, so that it runs for the whole measurement.
xdotool mousemove 512 384 key space
sleep 0.5
xdotool mousemove $((116 + 117)) $((101 + 524)) click 1
xdotool mousemove 512 384
( for i in $(seq 20); do
    case $((i % 4)) in 0) key=Left ;; 1) key=space ;; 2) key=Right ;; *) key=Down ;; esac
    xdotool key "$key"; sleep 0.5
  done ) &
keys=$!
read -r game_cpu game_woke _ < <(cpu_over "$game_pid" 10)
game_rss=$(rss_mib "$game_pid")
wait "$keys"
stop "$game_pid"

# An hour-long stream as the music ($1: long or flac, its file $2): ten seconds on the title screen, where what
# the disk driver is given at a real device's pace must not be silent, then played through to its end and started
# again by stream_probe. Leaves <name>_rss, <name>_peak and <name>_probe_status, and the probe's lines in
# $work/<name>-probe.
measure_stream() {
  local name=$1 file=$2 pid
  read -r _ pid _ < <(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" start "$game" "$work/$name-game")
  bench_pids+=("$pid")
  sleep 10
  printf -v "${name}_rss" '%s' "$(rss_mib "$pid")"
  stop "$pid"
  printf -v "${name}_peak" '%s' "$(sox -t raw -e floating-point -b 32 -r 44100 -c 2 "$work/$name.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/ {print $3}')"
  if SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=/dev/null "$stream_probe" "$file" \
    >"$work/$name-probe" 2>/dev/null; then
    printf -v "${name}_probe_status" ok
  else
    printf -v "${name}_probe_status" failed
  fi
}
echo "the hour-long Ogg stream, ten seconds on the title screen, then played through to its end..." >&2
measure_stream long "$long"
long_expected_ms=$(soxi -s "$long" | awk '{printf "%d", $1 * 1000 / 44100}')
echo "the hour-long FLAC without a length, likewise..." >&2
measure_stream flac "$long_flac"
# sox made it of exactly an hour; its header says nothing of that.
flac_expected_ms=3600000

# The title screen on PipeWire ($1: default for SDL's own choice, or pipewire): ten seconds, of which the last
# eight are measured, the game's and the server's processes at once and each; leaves <name>_cpu (both together),
# <name>_server_cpu and <name>_audio_woke.
measure_on_pipewire() {
  local name=pipewire_$1 pid cpu server_cpu woke
  local driver=(env -u SDL_AUDIODRIVER)
  [ "$1" = default ] || driver+=("SDL_AUDIODRIVER=$1")
  read -r _ pid _ < <(cd "$build" && "${driver[@]}" "$probe" "${first_frame_label[@]}" 20000 "$game")
  bench_pids+=("$pid")
  sleep 2
  local before_server=0 before_game after_server=0 after_game audio_before audio_after server
  before_game=$(cpu_ticks "$pid"); audio_before=$(audio_wakeups "$pid")
  for server in "${sound_server_pids[@]}"; do before_server=$((before_server + $(cpu_ticks "$server"))); done
  sleep 8
  after_game=$(cpu_ticks "$pid"); audio_after=$(audio_wakeups "$pid")
  for server in "${sound_server_pids[@]}"; do after_server=$((after_server + $(cpu_ticks "$server"))); done
  stop "$pid"
  read -r cpu server_cpu woke < <(awk -v g=$((after_game - before_game)) -v v=$((after_server - before_server)) \
    -v a=$((audio_after - audio_before)) -v t="$tick" \
    'BEGIN {printf "%.1f %.1f %.0f\n", 100 * (g + v) / t / 8, 100 * v / t / 8, a / 8}')
  printf -v "${name}_cpu" '%s' "$cpu"
  printf -v "${name}_server_cpu" '%s' "$server_cpu"
  printf -v "${name}_audio_woke" '%s' "$woke"
}
echo "the title screen on PipeWire, ten seconds with SDL's choice of driver and ten with its pipewire driver..." >&2
sound_server_setup pipewire "$work/pipewire" && sound_server_start || { echo "$sound_server_problem" >&2; exit 1; }
measure_on_pipewire default
measure_on_pipewire pipewire
sound_server_end

bare_frame=$(median <"$work/frame-bare")
game_frame=$(median <"$work/frame-game")
silent_frame=$(median <"$work/frame-silent")
bare_frame_cpu=$(median <"$work/frame-cpu-bare")
game_frame_cpu=$(median <"$work/frame-cpu-game")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
# "ok" when $1 is at most $2.
within() { awk -v a="$1" -v b="$2" 'BEGIN {print (a <= b) ? "ok" : "OVER"}'; }
row() { printf '%-50s %12s %12s %8s  %s\n' "$@"; }
row "figure" "bare window" "game" "ratio" "goal"
row "first painted frame, ms (median of $runs)" "$bare_frame" "$game_frame" "$(ratio "$game_frame" "$bare_frame")" \
  "<= 1.3x $(within "$(ratio "$game_frame" "$bare_frame")" 1.3)"
row "  CPU time used by then, ms (median)" "$bare_frame_cpu" "$game_frame_cpu" "$(ratio "$game_frame_cpu" "$bare_frame_cpu")" ""
row "  the game over the silent test layer, ms" "$bare_frame" "$silent_frame" "$(ratio "$silent_frame" "$bare_frame")" \
  "(no SDL, no libopenmpt)"
row "RSS after 10 s on the title screen, MiB" "$bare_rss" "$title_rss" "$(ratio "$title_rss" "$bare_rss")" \
  "<= 1.6x $(within "$(ratio "$title_rss" "$bare_rss")" 1.6)"
row "RSS after 10 s of a game, MiB" "$bare_rss" "$game_rss" "$(ratio "$game_rss" "$bare_rss")" \
  "<= 1.6x $(within "$(ratio "$game_rss" "$bare_rss")" 1.6)"
row "CPU on the title screen at rest, % of one core" "$bare_cpu" "$title_cpu" "-" "<= 2% $(within "$title_cpu" 2)"
row "  main thread wake-ups a second" "$bare_woke" "$title_woke" "-" "<= 50 $(within "$title_woke" 50)"
row "CPU during a game, % of one core" "$bare_cpu" "$game_cpu" "-" "<= 1.5% $(within "$game_cpu" 1.5)"
row "  main thread wake-ups a second" "$bare_woke" "$game_woke" "-" ""
echo
# The rows of one hour-long stream ($1: long or flac) under the heading $2; $3 names where its expected length
# comes from, $4 is that length in ms.
stream_rows() {
  local name=$1 frame frame_cpu rss peak status
  frame=$(median <"$work/frame-$name")
  frame_cpu=$(median <"$work/frame-cpu-$name")
  rss=${name}_rss; rss=${!rss}
  peak=${name}_peak; peak=${!peak}
  status=${name}_probe_status; status=${!status}
  row "$2" "module" "stream" "ratio" "goal"
  row "first painted frame, ms (median of $runs)" "$game_frame" "$frame" "$(ratio "$frame" "$game_frame")" \
    "<= 1.1x $(within "$(ratio "$frame" "$game_frame")" 1.1)"
  row "  CPU time used by then, ms (median)" "$game_frame_cpu" "$frame_cpu" "$(ratio "$frame_cpu" "$game_frame_cpu")" ""
  row "RSS after 10 s on the title screen, MiB" "$title_rss" "$rss" \
    "+$(awk -v a="$rss" -v b="$title_rss" 'BEGIN {printf "%.1f", a - b}')" \
    "<= +16 $(within "$(awk -v a="$rss" -v b="$title_rss" 'BEGIN {print a - b}')" 16)"
  row "loudest sample played in 10 s (disk driver)" "-" "${peak:-none}" "-" \
    "not silent $(awk -v p="${peak:-0}" 'BEGIN {print (p > 0.01) ? "ok" : "SILENT"}')"
  row "length, ms ($3 $4)" "-" "$(awk '/^length_ms/ {print $2}' "$work/$name-probe")" "-" \
    "$(awk -v e="$4" '/^length_ms/ {print ($2 == e) ? "ok" : "WRONG"}' "$work/$name-probe")"
  row "played to its end, ms; then started again at, ms" "-" \
    "$(awk '/^ended_at_ms/ {e = $2} /^restarted_at_ms/ {r = $2} END {print e "; " r}' "$work/$name-probe")" "-" "$status"
  row "memory added while it played whole, MiB" "-" "$(awk '/^rss_growth_mib/ {print $2}' "$work/$name-probe")" "-" ""
}
stream_rows long "with an hour of Ogg Vorbis as game.mus" "sox counts" "$long_expected_ms"
echo
stream_rows flac "with an hour of FLAC without a length as game.mus" "sox made" "$flac_expected_ms"
echo
row "the title screen at rest, sound through" "dummy" "PipeWire" "ratio" "goal"
row "CPU of the game and the server, % of one core" "$title_cpu" "$pipewire_default_cpu" \
  "$(ratio "$pipewire_default_cpu" "$title_cpu")" "(server: $pipewire_default_server_cpu)"
row "  SDL's audio thread wake-ups a second" "$title_audio_woke" "$pipewire_default_audio_woke" \
  "$(ratio "$pipewire_default_audio_woke" "$title_audio_woke")" ""
row "  the same through SDL's pipewire driver: CPU" "$title_cpu" "$pipewire_pipewire_cpu" \
  "$(ratio "$pipewire_pipewire_cpu" "$title_cpu")" "(server: $pipewire_pipewire_server_cpu)"
row "  SDL's audio thread wake-ups a second" "$title_audio_woke" "$pipewire_pipewire_audio_woke" \
  "$(ratio "$pipewire_pipewire_audio_woke" "$title_audio_woke")" ""
