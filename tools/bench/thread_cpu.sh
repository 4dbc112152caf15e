#!/usr/bin/env bash
# Where the title screen's CPU goes: each thread of the game, and the X server, over SECONDS once the title's
# words rest, as a percent of one core, with each thread's voluntary wake-ups (context switches) in that time.
# Usage: tools/bench/thread_cpu.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR (default build) must hold vextil with game.mus beside it. Sound goes to SDL's dummy driver.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench/virtual_display.sh
build=$(readlink -f "${1:-build}")
seconds=${2:-30}
[ -x "$build/vextil" ] || { echo "missing $build/vextil: cmake --build $build --target vextil" >&2; exit 1; }

start_bench_session
start_virtual_display "$work/display"
xvfb=${virtual_display_pids[0]}
(cd "$build" && exec ./vextil >/dev/null 2>&1 </dev/null) &
game=$!
bench_pids+=("$game")
sleep 3   # the words have slid in by then
tick=$(getconf CLK_TCK)
declare -A cpu_before woke_before
for task in /proc/"$game"/task/*; do
  cpu_before[${task##*/}]=$(awk '{print $14 + $15}' "$task/stat")
  woke_before[${task##*/}]=$(awk '/^voluntary_ctxt_switches:/ {print $2}' "$task/status")
done
xvfb_before=$(awk '{print $14 + $15}' /proc/"$xvfb"/stat)
sleep "$seconds"
total=0
printf '%-18s %8s %10s\n' thread "% core" wake-ups
for task in /proc/"$game"/task/*; do
  id=${task##*/}
  used=$(( $(awk '{print $14 + $15}' "$task/stat") - ${cpu_before[$id]:-0} ))
  woke=$(( $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$task/status") - ${woke_before[$id]:-0} ))
  total=$((total + used))
  printf '%-18s %8s %10s\n' "$(cat "$task/comm")" "$(awk -v u="$used" -v t="$tick" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * u / t / s}')" "$woke"
done
printf '%-18s %8s\n' "game, all threads" "$(awk -v u="$total" -v t="$tick" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * u / t / s}')"
printf '%-18s %8s\n' "X server" "$(awk -v u=$(( $(awk '{print $14 + $15}' /proc/"$xvfb"/stat) - xvfb_before )) -v t="$tick" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * u / t / s}')"
