#!/usr/bin/env bash
# The Debian package is the same, byte for byte, whenever it is made from the same sources, as Debian expects:
# the game alone is configured, built and packaged twice, from two copies of the checkout in different folders
# (one built inside its copy, one beside it), whose files carry dates an hour apart, with SOURCE_DATE_EPOCH unset,
# and the two packages are compared. Both copies are git clones of the checkout at its current commit with the
# working tree's files laid over them, so what is tested is what the checkout would build now.
# Usage: reproducible_package.sh SOURCE_FOLDER WORK_FOLDER GENERATOR BUILD_TYPE C_COMPILER CXX_COMPILER
# (exits 77, skipped, when SOURCE_FOLDER is not a git checkout). WORK_FOLDER is emptied first and kept on failure.
set -euo pipefail
export LC_ALL=C
unset SOURCE_DATE_EPOCH
# A compiler cache may hand one build the other's objects, which would hide what either build names; with ccache
# both compile afresh here (its other settings, such as a base_dir, stay as the machine has them).
export CCACHE_RECACHE=1
[ $# -eq 6 ] || { echo "usage: $0 SOURCE_FOLDER WORK_FOLDER GENERATOR BUILD_TYPE C_COMPILER CXX_COMPILER" >&2; exit 2; }
src=$(readlink -f "$1")
work=$2
generator=$3
build_type=$4
c_compiler=$5
cxx_compiler=$6
for tool in git tar cmake cpack cmp dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "reproducible_package: $tool is missing (run scripts/setup.sh test)" >&2; exit 1; }
done
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "reproducible_package: SKIPPED: $src is not a git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
work=$(readlink -f "$work")
fail() { echo "reproducible_package: $*" >&2; echo "reproducible_package: the builds are kept in $work" >&2; exit 1; }

# The working tree's files as they are now (tracked and new ones, not those git ignores, nor deleted ones).
git -C "$src" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do if [ -e "$src/$file" ]; then printf '%s\0' "$file"; fi; done >"$work/files"
tar -C "$src" --null -T "$work/files" -cf "$work/sources.tar"

# checkout FOLDER: a clone at the checkout's commit (so the package's date comes from it) with the files over it.
checkout() {
  git clone -q --shared --no-checkout "$src" "$1"
  tar -C "$1" -xf "$work/sources.tar"
}
checkout "$work/first/vextil"
checkout "$work/second-folder/src"
find "$work/second-folder/src" -path "$work/second-folder/src/.git" -prune -o -type f -exec touch -d '1 hour ago' {} +

# package SOURCE BUILD OUTPUT: the game alone, as the package build makes it, then cpack into OUTPUT.
package() {
  local log="$3.log"
  echo "reproducible_package: building $1 in $2"
  {
    cmake -S "$1" -B "$2" -G "$generator" -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_C_COMPILER="$c_compiler" \
      -DCMAKE_CXX_COMPILER="$cxx_compiler" -DVEXTIL_BUILD_TESTS=OFF -DVEXTIL_BUILD_TOOLS=OFF &&
      cmake --build "$2" -j "$(nproc)" &&
      cpack -G DEB --config "$2/CPackConfig.cmake" -B "$3"
  } >"$log" 2>&1 || { tail -n 30 "$log" >&2; fail "building or packaging $1 failed, see $log"; }
}
start=$SECONDS
package "$work/first/vextil" "$work/first/vextil/build-inside" "$work/first-package"
package "$work/second-folder/src" "$work/second-build/out" "$work/second-package"
first=$(ls "$work"/first-package/vextil_*.deb)
second=$(ls "$work"/second-package/vextil_*.deb)
echo "reproducible_package: two builds and packages took $((SECONDS - start)) s"

if ! difference=$(cmp "$first" "$second" 2>&1); then
  echo "reproducible_package: the two packages differ: $difference" >&2
  echo "reproducible_package: their listings (dpkg-deb -c), first against second:" >&2
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 || true
  echo "reproducible_package: their control fields:" >&2
  diff <(dpkg-deb -f "$first") <(dpkg-deb -f "$second") >&2 || true
  dpkg-deb -x "$first" "$work/first-tree"
  dpkg-deb -x "$second" "$work/second-tree"
  echo "reproducible_package: installed files whose bytes differ:" >&2
  (cd "$work/first-tree" && find . -type f | sort) | while read -r file; do
    cmp -s "$work/first-tree/$file" "$work/second-tree/$file" || echo "  ${file#./}" >&2
  done
  fail "the same sources made two different packages"
fi
echo "reproducible_package: $(basename "$first") is the same in both folders ($(stat -c %s "$first") bytes)"
rm -rf "$work"
