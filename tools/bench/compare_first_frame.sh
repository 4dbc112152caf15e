#!/usr/bin/env bash
# Compares the first painted frame of several builds of the game, or of one build under several settings, with
# the bare window's: start-ups alternate under one virtual X server, so that a machine whose speed drifts during
# the run weighs on every build alike, and the medians are printed with their ratio to the bare window's.
# Usage: tools/bench/compare_first_frame.sh RUNS NAME=FOLDER[,VARIABLE=VALUE...] ...
#   Each FOLDER holds a vextil with game.mus beside it (a build folder, or a folder of links to one); the first
#   must also hold tools/bench/bare_window and tools/bench/first_frame_probe. VARIABLE=VALUE pairs are set in the
#   game's environment: for example  old=build-old new=build noglib=build,QT_NO_GLIB=1
#   CPU is what the game had used by its first frame, ended threads included.
set -euo pipefail
[ $# -ge 2 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
source "$(dirname "$0")/virtual_display.sh"
runs=$1
shift
first=${1#*=}
first=$(readlink -f "${first%%,*}")
probe="$first/tools/bench/first_frame_probe"
bare="$first/tools/bench/bare_window"
for file in "$probe" "$bare"; do
  [ -x "$file" ] || { echo "missing $file: cmake --build $first --target bare_window first_frame_probe" >&2; exit 1; }
done

start_bench_session
start_virtual_display "$work/display"

for _ in $(seq "$runs"); do
  for subject in "bare=$first" "$@"; do
    name=${subject%%=*}
    rest=${subject#*=}
    folder=${rest%%,*}
    settings=()
    [ "$rest" != "$folder" ] && IFS=',' read -r -a settings <<<"${rest#*,}"
    program=./vextil
    [ "$name" = bare ] && program=$bare
    read -r ms pid cpu < <(cd "$folder" && env "${settings[@]}" "$probe" "${first_frame_label[@]}" 20000 "$program" 2>/dev/null)
    kill "$pid" 2>/dev/null || true
    echo "$ms" >>"$work/$name.ms"
    echo "$cpu" >>"$work/$name.cpu"
    sleep 0.3
  done
done

bare_ms=$(median <"$work/bare.ms")
printf '%-16s %12s %12s %8s\n' "" "first frame" "CPU by then" "ratio"
for subject in "bare=$first" "$@"; do
  name=${subject%%=*}
  ms=$(median <"$work/$name.ms")
  printf '%-16s %9s ms %9s ms %8s\n' "$name" "$ms" "$(median <"$work/$name.cpu")" \
    "$(awk -v a="$ms" -v b="$bare_ms" 'BEGIN {printf "%.2f", a / b}')"
done
