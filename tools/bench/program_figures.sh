#!/usr/bin/env bash
# Whole-program figures of the game beside a bare Qt window that does nothing, both under the same virtual
# X server in the same run: time from start to the first painted frame, memory (RSS) after ten seconds on the
# title screen and during a game, and CPU use (percent of one core) on the title screen and during a game.
# Usage: tools/bench/program_figures.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR (default build) must hold vextil with game.mus beside it, tools/bench/bare_window and
#   tools/bench/first_frame_probe; RUNS (default 5) start-ups of each are timed. Sound goes to SDL's dummy driver.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(readlink -f "${1:-build}")
runs=${2:-5}
game="$build/vextil"
bare="$build/tools/bench/bare_window"
probe="$build/tools/bench/first_frame_probe"
for file in "$game" "$bare" "$probe"; do
  [ -x "$file" ] || { echo "missing $file: cmake --build $build --target vextil bare_window first_frame_probe" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
xvfb=""
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)

# Both windows are 792 x 566, centred on the 1024 x 768 screen, with the lime label at 720, 544.
label=(836 645 65 13)

# Starts $1 in the game's folder; prints "<first frame ms> <pid>".
start() { (cd "$build" && "$probe" "${label[@]}" 20000 "$1"); }
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# CPU percent of one core used by $1 over the next $2 seconds.
cpu_over() {
  local before after
  before=$(cpu_ticks "$1"); sleep "$2"; after=$(cpu_ticks "$1")
  awk -v d=$((after - before)) -v t="$tick" -v s="$2" 'BEGIN {printf "%.1f", 100 * d / t / s}'
}

echo "first frame, $runs start-ups of each, alternating..." >&2
for _ in $(seq "$runs"); do
  for subject in bare game; do
    program=$bare; [ "$subject" = game ] && program=$game
    read -r ms pid < <(start "$program")
    pids+=("$pid")
    echo "$ms" >>"$work/frame-$subject"
    stop "$pid"
  done
done

echo "steady state, ten seconds each..." >&2
read -r _ bare_pid < <(start "$bare"); pids+=("$bare_pid")
sleep 2
bare_cpu=$(cpu_over "$bare_pid" 8)
bare_rss=$(rss_mib "$bare_pid")
stop "$bare_pid"

read -r _ game_pid < <(start "$game"); pids+=("$game_pid")
sleep 2
title_cpu=$(cpu_over "$game_pid" 8)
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
game_cpu=$(cpu_over "$game_pid" 10)
game_rss=$(rss_mib "$game_pid")
wait "$keys"
stop "$game_pid"

bare_frame=$(median <"$work/frame-bare")
game_frame=$(median <"$work/frame-game")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.1f", a / b; else print "-"}'; }
printf '%-44s %12s %12s %8s\n' "figure" "bare window" "game" "ratio"
printf '%-44s %12s %12s %8s\n' "first painted frame, ms (median of $runs)" "$bare_frame" "$game_frame" "$(ratio "$game_frame" "$bare_frame")"
printf '%-44s %12s %12s %8s\n' "RSS after 10 s on the title screen, MiB" "$bare_rss" "$title_rss" "$(ratio "$title_rss" "$bare_rss")"
printf '%-44s %12s %12s %8s\n' "RSS after 10 s of a game, MiB" "$bare_rss" "$game_rss" "$(ratio "$game_rss" "$bare_rss")"
printf '%-44s %12s %12s %8s\n' "CPU on the title screen, % of one core" "$bare_cpu" "$title_cpu" "$(ratio "$title_cpu" "$bare_cpu")"
printf '%-44s %12s %12s %8s\n' "CPU during a game, % of one core" "$bare_cpu" "$game_cpu" "$(ratio "$game_cpu" "$bare_cpu")"
