#!/usr/bin/env bash
# Compares the title screen's CPU at rest across several builds of the game, or one build under several
# settings: each runs at once under a virtual X server of its own, and all are measured over the same seconds,
# so that a machine whose speed drifts weighs on every build alike (two copies of one build read alike in such
# a run, where the same build measured alone drifted by a third within an hour). Prints the main thread's and
# the whole program's CPU, in percent of one core.
# Usage: tools/bench/compare_title_cpu.sh SECONDS NAME=FOLDER[,VARIABLE=VALUE...] ...
#   Each FOLDER holds a vextil with game.mus beside it; VARIABLE=VALUE pairs are set in that game's environment,
#   for example  old=build-old new=build noshm=build,QT_XCB_NO_MITSHM=1
set -euo pipefail
[ $# -ge 2 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
source "$(dirname "$0")/virtual_display.sh"
seconds=$1
shift

start_bench_session

for subject in "$@"; do
  name=${subject%%=*}
  rest=${subject#*=}
  folder=${rest%%,*}
  settings=()
  [ "$rest" != "$folder" ] && IFS=',' read -r -a settings <<<"${rest#*,}"
  [ -x "$folder/vextil" ] || { echo "missing $folder/vextil" >&2; exit 1; }
  mkdir -m 700 "$work/runtime-$name"
  start_virtual_display "$work/display-$name"
  (cd "$folder" && XDG_RUNTIME_DIR="$work/runtime-$name" SDL_AUDIODRIVER=dummy \
    exec env "${settings[@]}" ./vextil >/dev/null 2>&1 </dev/null) &
  bench_pids+=($!)
done
sleep 3 # the words have slid in by then

ticks() { awk '{print $14 + $15}' "$1"; }
main_before=()
all_before=()
for pid in "${bench_pids[@]}"; do
  main_before+=("$(ticks "/proc/$pid/task/$pid/stat")")
  all_before+=("$(ticks "/proc/$pid/stat")")
done
sleep "$seconds"
tick=$(getconf CLK_TCK)
percent() { awk -v d="$1" -v t="$tick" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * d / t / s}'; }
printf '%-16s %12s %12s\n' "" "main thread" "all threads"
for i in "${!bench_pids[@]}"; do
  pid=${bench_pids[$i]}
  subject=${*:$((i + 1)):1}
  main=$(($(ticks "/proc/$pid/task/$pid/stat") - main_before[i]))
  all=$(($(ticks "/proc/$pid/stat") - all_before[i]))
  printf '%-16s %10s %% %10s %%\n' "${subject%%=*}" "$(percent "$main")" "$(percent "$all")"
done
