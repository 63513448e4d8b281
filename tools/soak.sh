#!/usr/bin/env bash
# Random play under AddressSanitizer and UndefinedBehaviorSanitizer for a
# given time (not run by CI). Builds the soak driver in build/asan and runs
# it on the data set built there; options go to the driver:
#   bash tools/soak.sh <seconds> [--keys <script> [--keys-until <frame>]] [--save <file>] [--seed <n>]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: tools/soak.sh <seconds> [soak options]"; exit 2; }
seconds=$1
shift
bash tools/deps.sh test
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DNV_SANITIZE=ON -DNV_BENCH=OFF >/dev/null
cmake --build build/asan -j4 --target soak >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:handle_abort=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/asan/tools/soak/soak "$@" build/asan/data "$seconds"
