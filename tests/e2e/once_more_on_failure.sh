#!/usr/bin/env bash
# Runs a test command, and once more when it fails, saying so: for a test whose known rare race is not yet mended.
# A second failure, or one every time, still fails the test.
# Usage: once_more_on_failure.sh COMMAND [ARGUMENT...]
"$@" && exit 0
echo "once_more_on_failure: $1 failed (see above); running it once more" >&2
exec "$@"
