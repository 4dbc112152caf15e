#!/usr/bin/env bash
# Sets up a fresh machine with what the game needs, builds the game alone and starts it in the folder that
# holds its music.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
# A build of its own without tests and tools, so it needs no test packages and never fights with build/.
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXTIL_BUILD_TESTS=OFF -DVEXTIL_BUILD_TOOLS=OFF >/dev/null
cmake --build build-play --target vextil
cd build-play
exec ./vextil
