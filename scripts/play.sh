#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and starts it in the folder that holds its music.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null   # the same build as scripts/test.sh
cmake --build build --target vextil
cd build
exec ./vextil
