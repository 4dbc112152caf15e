#!/usr/bin/env bash
# The Debian package made from the build, as Debian's own checkers see it: lintian (pedantic) reports no error
# and no warning, and the software centre's entry passes appstreamcli's pedantic validation.
# Usage: package_checks.sh BUILD_FOLDER
set -euo pipefail
build=$(readlink -f "$1")
for tool in cpack lintian appstreamcli dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "package_checks: $tool is missing (run scripts/setup.sh test)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "package_checks: cpack failed" >&2; exit 1; }
deb=$(ls "$work"/vextil_*.deb)

status=0
echo "package_checks: lintian --pedantic $(basename "$deb")"
lintian_status=0
lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || { echo "package_checks: lintian reports errors or warnings" >&2; status=1; }

dpkg-deb -x "$deb" "$work/tree"
echo "package_checks: appstreamcli validate --pedantic --no-net"
appstreamcli validate --pedantic --no-net "$work/tree/usr/share/metainfo/vextil.metainfo.xml" ||
  { echo "package_checks: the AppStream entry does not validate" >&2; status=1; }
exit "$status"
