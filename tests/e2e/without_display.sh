#!/usr/bin/env bash
# The real program with no display to open its windows on: a plain message and exit status 1, not a crash.
# Usage: without_display.sh PROGRAM
set -uo pipefail
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SDL_AUDIODRIVER=dummy timeout 60 "$1" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "without_display: exit status $status, expected 1" >&2; exit 1; }
grep -q "cannot open its windows" <<<"$output" || { echo "without_display: no message for the player" >&2; exit 1; }
