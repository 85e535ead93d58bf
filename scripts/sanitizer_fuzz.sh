#!/usr/bin/env bash
# The bounded fuzz runs of `make test` again, in a build of their own with AddressSanitizer and
# UBSan: a fault that only corrupts memory or overflows a signed sum fails here. Only the fuzz
# programs are built; they read the data of the ordinary build ($BUILD/data, built by make test).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
SANITIZE_BUILD=${SANITIZE_BUILD:-build-sanitize}
JOBS=${JOBS:-$(nproc)}
data=$(realpath "$BUILD/data")
[ -d "$data/Scenario" ] || { echo "sanitizer_fuzz: no data in $data (run make data first)" >&2; exit 1; }

start=$(date +%s)
cmake -S . -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build "$SANITIZE_BUILD" -j "$JOBS" --target fuzz_all
built=$(date +%s)
# Every finding stops its run: UBSan would otherwise print and go on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QV_FUZZ_DATA_DIR="$data"
ctest --test-dir "$SANITIZE_BUILD" -L fuzz -LE known-fault -j "$JOBS" --output-on-failure
end=$(date +%s)
echo "sanitizer fuzz: build $((built - start)) s, runs $((end - built)) s"
