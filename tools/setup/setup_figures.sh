#!/usr/bin/env bash
# Counts what each set-up of scripts/setup.sh would install on a fresh Debian 12: apt's simulation against the
# package status of a minbase system (the packages `debootstrap --variant=minbase` installs, at the versions
# the archive offers now), without recommended packages, as setup.sh installs. Needs debootstrap and apt's lists.
# Usage: setup_figures.sh [PACKAGE.deb]   (also counts what installing a built package brings)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
debootstrap --variant=minbase --print-debs bookworm "$work/root" "${mirror:-http://deb.debian.org/debian}" \
  2>/dev/null | tr ' ' '\n' | grep . >"$work/minbase"

# A status file holding each minbase package's archive record, marked installed.
mkdir "$work/admin"
while read -r package; do
  version=$(apt-cache policy "$package" | awk '/Candidate:/{print $2}')
  apt-cache show --no-all-versions "$package=$version" |
    awk '/^[A-Za-z-]+:/{keep = $1 !~ /^(Filename|Size|MD5sum|SHA256|Description-md5|Tag|Description):$/}
         keep {print} /^Package:/{print "Status: install ok installed"}'
  echo
done <"$work/minbase" >"$work/admin/status"

# Prints "N packages, download D MB, installed I MB" for what installing the arguments brings.
figures() {
  apt-get -s -o Dir::State::status="$work/admin/status" install --no-install-recommends "$@" |
    awk '/^Inst / {sub(/^\(/, "", $3); print $2 ":" substr($NF, 2, length($NF) - 3) "=" $3}' >"$work/brought"
  local sizes
  sizes=$(grep -v '^\./' "$work/brought" | xargs -r apt-cache show --no-all-versions |
          awk '/^Size:/{d += $2} /^Installed-Size:/{i += $2} END {printf "download %.0f MB, installed %.0f MB", d / 1e6, i * 1024 / 1e6}')
  echo "$(wc -l <"$work/brought") packages, $sizes"
}
play=$(bash -c 'source <(sed -n "/^play_packages=(/,/^)/p" scripts/setup.sh); echo "${play_packages[*]}"')
test=$(bash -c 'source <(sed -n "/^test_packages=(/,/^)/p" scripts/setup.sh); echo "${test_packages[*]}"')
# shellcheck disable=SC2086
echo "setup.sh play: $(figures $play)"
# shellcheck disable=SC2086
echo "setup.sh test: $(figures $play $test)"
if [ $# -gt 0 ]; then
  cp "$1" "$work/vextil.deb" && chmod 644 "$work/vextil.deb"
  echo "$(basename "$1") with its recommended fonts: $(figures "$work/vextil.deb" fonts-comic-neue fonts-dejavu-core)"
fi
