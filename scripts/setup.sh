#!/usr/bin/env bash
# Installs the Debian packages the game needs, and nothing when all are there.
# Usage: setup.sh play   what building and running the game needs (scripts/play.sh, the desktop installation)
#        setup.sh test   that, and what the tests, benchmarks, generators, sanitizer builds and the Debian
#                        package need (scripts/test.sh); the default
set -euo pipefail

mode=${1:-test}
play_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libsdl2-dev libasound2-dev libsndfile1-dev libsamplerate0-dev libopenmpt-dev libcurl4-openssl-dev
  libmpg123-dev libvorbis-dev libopusfile-dev libflac-dev
  fonts-comic-neue fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-urw-base35
  xvfb xdotool imagemagick x11-utils openbox wmctrl weston xwayland dbus mutter kwin-x11 kwin-wayland kwin-style-breeze
  clang libclang-rt-14-dev
  dpkg-dev file lintian appstream
  sox flac lame vorbis-tools opus-tools
  pipewire pipewire-bin pipewire-pulse wireplumber pulseaudio pulseaudio-utils libasound2-plugins dbus
)
case "$mode" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these packages are missing and installing them needs root, but this user is not root and sudo is not available:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}) and run this command again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
