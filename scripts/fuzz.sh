#!/usr/bin/env bash
# Builds the protocol fuzzer with clang (ASan+UBSan, libFuzzer) and runs it for
# the given number of seconds (default 60) on a copy of the seed corpus, so new
# inputs it finds stay out of the source tree.
#   scripts/fuzz.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_TO_RUN=${1:-60}
shift || true
BUILD=${ORVANE_FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_FUZZ=ON -DORVANE_SANITIZE=address \
  -DORVANE_BUILD_GUI=OFF -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target orvane_protocol_fuzzer -j"$JOBS"

WORK="$BUILD/fuzz-protocol"
mkdir -p "$WORK/corpus" "$WORK/artifacts"
cp -n fuzz/protocol/corpus/* "$WORK/corpus/"

echo "== fuzzing the protocol decoder for ${SECONDS_TO_RUN}s"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$BUILD/bin/orvane_protocol_fuzzer" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$WORK/artifacts/" "$@" "$WORK/corpus"
