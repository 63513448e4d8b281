#!/usr/bin/env bash
# Builds the game and its data set in build/release, then starts it in
# build/game, the folder it reads its data files from and keeps its save
# files in. Only the three data files are brought up to date there; save
# files are never touched. The build's own output goes to a log; a short
# summary is printed instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh play

mkdir -p build/release
log=build/release/build.log
echo "Building the game and its data set in build/release ..."
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DNV_TESTS=OFF -DNV_BENCH=OFF &&
       cmake --build build/release -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "The build failed; its whole output is in $log."
  exit 1
fi
warnings=$(grep -c -i "warning" "$log" || true)
if [ "$warnings" -gt 0 ]; then
  grep -i "warning" "$log" | sort -u | head -n 10
  echo "Built, with $warnings warning line(s); the whole output is in $log."
else
  echo "Built: build/release/src/norvesta and its data set in build/release/data."
fi

mkdir -p build/game
for name in data.dat mappack.dat epack.dat; do
  cmp -s "build/release/data/$name" "build/game/$name" ||
    cp "build/release/data/$name" "build/game/$name"
done
echo "Starting the game in build/game (its save files are kept there)."
cd build/game
exec ../release/src/norvesta
