#!/usr/bin/env bash
# The game ships the committed pictures and music, not what the generators would write: this runs one generator
# into a scratch folder and compares its output with the committed files byte for byte, so that a generator changed
# without its output being made again (or a committed file edited by hand) is caught.
# Usage: generated_matches_committed.sh COMMITTED REGENERATE_COMMAND -- GENERATOR [ARGUMENTS...]
#   COMMITTED is a file or a folder; the generator gets, after its arguments, a path of the same kind in scratch.
set -euo pipefail
export LC_ALL=C
[ $# -ge 4 ] && [ "$3" = "--" ] ||
  { echo "usage: $0 COMMITTED REGENERATE_COMMAND -- GENERATOR [ARGUMENTS...]" >&2; exit 2; }
committed=$1
regenerate=$2
shift 3
name=$(basename "$committed")
[ -e "$committed" ] || { echo "generated_matches_committed: $committed is missing; make it with: $regenerate" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
made="$work/$name"

"$@" "$made" >"$work/generator.log" 2>&1 ||
  { cat "$work/generator.log" >&2; echo "generated_matches_committed: $* $made failed" >&2; exit 1; }

# cmp's verdict without the two paths: where the files first differ, or which one ends first.
differs() { cmp "$1" "$2" 2>&1 | sed -e "s|$1|committed|" -e "s|$2|generated|" -e "s|, line [0-9]*||"; ! cmp -s "$1" "$2"; }
stale() {
  echo "generated_matches_committed: $1" >&2
  echo "generated_matches_committed: make the committed files again with: $regenerate" >&2
  exit 1
}
if [ -d "$committed" ]; then
  [ -d "$made" ] || stale "the generator wrote no folder $made"
  (cd "$committed" && find . -type f | sort) >"$work/committed.list"
  (cd "$made" && find . -type f | sort) >"$work/made.list"
  while read -r file; do
    file=${file#./}
    if [ ! -f "$made/$file" ]; then
      stale "$committed/$file is committed but the generator no longer makes it"
    elif [ ! -f "$committed/$file" ]; then
      stale "the generator makes $file, which is not committed in $committed"
    elif difference=$(differs "$committed/$file" "$made/$file"); then
      stale "$committed/$file is not what the generator makes today: $difference"
    fi
  done < <(sort -u "$work/committed.list" "$work/made.list")
  echo "generated_matches_committed: the $(wc -l <"$work/made.list") files in $committed are what $(basename "$1") makes"
else
  [ -f "$made" ] || stale "the generator wrote no file $made"
  ! difference=$(differs "$committed" "$made") || stale "$committed is not what the generator makes today: $difference"
  echo "generated_matches_committed: $committed ($(stat -c %s "$committed") bytes) is what $(basename "$1") makes"
fi
