#!/usr/bin/env bash
# Builds the whole suite three times and runs it: plain; under AddressSanitizer with UndefinedBehaviorSanitizer;
# and under ThreadSanitizer, where only the tests that start a thread (label "threads") run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXTIL_SANITIZE=ON -DVEXTIL_BUILD_TOOLS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure --no-tests=error -j "$jobs" -LE no-sanitizer)

start=$SECONDS
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXTIL_SANITIZE_THREAD=ON -DVEXTIL_BUILD_TOOLS=OFF >/dev/null
# Only the binaries of those tests are built: each test of the label is a binary of the same name.
mapfile -t threaded < <(cd build-tsan && ctest -N -L threads | awk '/Test +#[0-9]+:/ {print $3}')
[ ${#threaded[@]} -gt 0 ] || { echo "test.sh: no test carries the label threads" >&2; exit 1; }
cmake --build build-tsan -j "$jobs" --target "${threaded[@]}"
(cd build-tsan && ctest --output-on-failure --no-tests=error -j "$jobs" -L threads)
echo "test.sh: ThreadSanitizer build and tests took $((SECONDS - start)) s"
