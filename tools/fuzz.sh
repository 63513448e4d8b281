#!/usr/bin/env bash
# Runs fuzz targets for a given time each, under AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzz build instruments everything with
# both), and prints one line per target: its runs, its coverage, and whether
# it found a fault. Builds build/fuzz with clang first.
#   bash tools/fuzz.sh <seconds> [target ...]    (save_file or fuzz_save_file)
# FUZZ_JOBS targets run at once (default 1). Each keeps its growing corpus in
# build/fuzz/corpus/<name>/ (seeded from tests/fuzz/corpus/<name>/ and from
# the seeds fuzz_seeds writes) and its log in build/fuzz/<name>.log; a fault
# leaves its input in build/fuzz/. Extra flags for a target are read from
# tests/fuzz/<name>.options. Exit 1 when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: tools/fuzz.sh <seconds> [target ...]"; exit 2; }
seconds=$1
shift
jobs=${FUZZ_JOBS:-1}
bash tools/deps.sh test
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNV_FUZZ=ON \
  -DNV_TESTS=OFF -DNV_BENCH=OFF >/dev/null
cmake --build build/fuzz -j4 >/dev/null
build/fuzz/tests/fuzz/fuzz_seeds build/fuzz/seeds

targets=()
for name in "$@"; do targets+=("${name#fuzz_}"); done
if [ ${#targets[@]} -eq 0 ]; then
  for t in build/fuzz/tests/fuzz/fuzz_*; do
    name=$(basename "$t")
    [ -x "$t" ] && [ "$name" != fuzz_seeds ] && targets+=("${name#fuzz_}")
  done
fi

run_one() {
  local name=$1
  local work="build/fuzz/corpus/$name" log="build/fuzz/$name.log"
  mkdir -p "$work"
  for src in "tests/fuzz/corpus/$name" "build/fuzz/seeds/$name"; do
    [ -d "$src" ] && cp -n "$src"/* "$work"/ 2>/dev/null || true
  done
  local extra=()
  # One flag a line; lines starting with # are comments.
  [ -f "tests/fuzz/$name.options" ] && mapfile -t extra < <(grep -v '^#' "tests/fuzz/$name.options")
  local status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" "${extra[@]}" "$work" >"$log" 2>&1 || status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$name: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, corpus $(ls "$work" | wc -l), no fault"
  else
    echo "fuzz_$name: FAULT (exit $status) after ${runs:-?} runs; the end of $log:"
    tail -n 40 "$log"
    return 1
  fi
}

failed=0
running=0
for name in "${targets[@]}"; do
  if [ "$name" = seeds ] || [ ! -x "build/fuzz/tests/fuzz/fuzz_$name" ]; then
    echo "fuzz_$name: no such target"
    failed=1
    continue
  fi
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
