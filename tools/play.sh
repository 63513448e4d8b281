#!/usr/bin/env bash
# Builds the game and its data set, then starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh play
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DNV_TESTS=OFF -DNV_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
mkdir -p build/game
[ -f build/release/data/data.dat ] && cp build/release/data/*.dat build/game/
cd build/game
exec ../release/src/norvesta
