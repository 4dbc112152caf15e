#!/usr/bin/env bash
# The Debian package as a player gets it: built from the build folder, installed with apt, its command started
# from another folder under a virtual X server, where the window must appear and the music must play; then the
# package and whatever apt brought with it are purged, leaving the machine as it was found.
# Usage: package_install.sh BUILD_FOLDER OUTPUT_FOLDER   (needs root; exits 77, skipped, without it)
set -euo pipefail
export LC_ALL=C

build=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
skip() { echo "package_install: SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
if dpkg-query -W -f='${Status}' vextil 2>/dev/null | grep -q "ok installed"; then
  skip "vextil is already installed on this machine, and this test would remove it"
fi
for tool in cpack apt-get dpkg-deb file Xvfb xdotool xwininfo od awk; do
  command -v "$tool" >/dev/null || { echo "package_install: $tool is missing (run scripts/setup.sh test)" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"   # apt's sandbox user reads the package from here
e2e_name=package_install
e2e_logs=("$out/cpack.log" "$out/install.log" "$work/xvfb.log" "$out/program.log")
# shellcheck source=tests/support/e2e.sh
source "$(dirname "$(readlink -f "$0")")/../support/e2e.sh"
brought="$work/brought-by-apt"
apt_options=(-y -q -o DPkg::Lock::Timeout=600 --no-install-recommends)
# Removes what this test installed: vextil and the packages apt named as coming with it (asked before the
# install, so that packages others install meanwhile are left alone).
purge_new_packages() {
  [ -s "$brought" ] || return 0
  local installed=()
  while read -r package; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" && installed+=("$package")
  done <"$brought"
  if [ ${#installed[@]} -gt 0 ]; then
    echo "package_install: purging ${installed[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get purge "${apt_options[@]}" "${installed[@]}" >"$out/purge.log" 2>&1 ||
      { echo "package_install: purging failed, see $out/purge.log" >&2; return 1; }
  fi
  rm -f "$brought"
}
cleanup() {
  end_game_and_helpers
  purge_new_packages || true
  rm -rf "$work"
}
trap cleanup EXIT

step "packaging the build in $build"
rm -f "$out"/*.log
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$out/cpack.log" 2>&1 || fail "cpack failed"
debs=("$work"/package/vextil_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single vextil package: ${debs[*]}"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
step "$(basename "$deb"), Depends: $depends"
for library in libqt6widgets6 libsdl2 libopenmpt0 libsndfile1 libsamplerate0; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done
# The game loads libcurl only to play an internet stream, so the package recommends it.
grep -q libcurl4 <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "the package does not recommend libcurl4"

step "installing it with apt"
apt-get -s "${apt_options[@]}" install "$deb" 2>/dev/null | awk '/^Inst / && $3 !~ /^\[/ {print $2}' >"$brought"
grep -qx vextil "$brought" || fail "apt would not install the package: $(apt-get -s install "$deb" 2>&1 | tail -n 3)"
step "apt installs $(tr '\n' ' ' <"$brought")"
DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" "$deb" >"$out/install.log" 2>&1 ||
  fail "apt-get install failed"
# A player's PATH on Debian, which names /usr/games.
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
[ "$(command -v vextil)" = /usr/games/vextil ] || fail "the command vextil is not /usr/games/vextil"
music=/usr/share/games/vextil/game.mus
[ -s "$music" ] || fail "no music at $music"
for size in 16 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/vextil.png
  file -b "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "$icon: $(file -b "$icon")"
done

start_xvfb 1024x768

step "starting vextil from another folder on $DISPLAY"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" exec vextil) \
  >"$out/program.log" 2>&1 &
game_pid=$!
window_up() { xdotool search --onlyvisible --name '^Torvane Mardle Vextil$'; }
wait_for 30 window_up || fail "the game's window never appeared"
[ "$(readlink "/proc/$game_pid/cwd")" = "$(dirname "$music")" ] ||
  fail "the game runs in $(readlink "/proc/$game_pid/cwd"), not in the folder of its music"
step "the window is up; the game runs in $(dirname "$music")"

# Largest absolute sample (32-bit float) in the first four megabytes of the sound output.
peak() { head -c 4000000 "$work/audio.raw" 2>/dev/null | od -An -v -t f4 -w4 |
         awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {printf "%.4f", m}'; }
music_playing() { awk -v p="$(peak)" 'BEGIN{exit !(p > 0.01)}'; }
wait_for 30 music_playing || fail "the sound output stayed silent (peak $(peak))"
step "the music plays: peak $(peak) in $(stat -c %s "$work/audio.raw") bytes"

kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
step "removing the package"
purge_new_packages || fail "the package could not be removed"
! dpkg-query -W -f='${Status}' vextil 2>/dev/null | grep -q "ok installed" || fail "vextil is still installed"
[ ! -e /usr/games/vextil ] || fail "/usr/games/vextil is still there"
step "passed"
