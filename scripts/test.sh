#!/usr/bin/env bash
# Installs what is missing, builds Orvane, Purgewell and Scrivlet, and runs every test:
# the plain build, the whole suite again under ASan+UBSan, and the Qt-free suites under TSan.
# ORVANE_JOBS sets the number of build and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

# A run with sudo leaves the build folders owned by root, and a later run as yourself
# would stop at CMake's bare "Cannot open file for write": name the folder and the mend.
for dir in build build-asan build-tsan; do
  not_writable=$(find "$dir" ! -user "$(id -u)" ! -writable -print -quit 2>/dev/null || true)
  if [ -n "$not_writable" ]; then
    echo "test: $(pwd -P)/$not_writable cannot be written by $(id -un) (left by a run as root?);" \
      "give $dir/ back with: sudo chown -R $(id -un): $(pwd -P)/$dir" >&2
    exit 1
  fi
done

bash scripts/setup.sh

JOBS=${ORVANE_JOBS:-$(nproc)}
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "test: ORVANE_JOBS must be a positive number" >&2; exit 2; }
export CTEST_OUTPUT_ON_FAILURE=1
# The three builds take about 3.5 GB; a full disk shows up as a failed link, so say what is free.
echo "== disk: $(df -Ph . | awk 'NR==2 {print $4}') free for the builds (about 3.5 GB needed)"

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
(cd build && ctest -j"$JOBS")

echo "== ASan+UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=address -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j"$JOBS" -LE noasan)

echo "== TSan (Qt-free suites)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=thread \
  -DORVANE_BUILD_GUI=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$JOBS"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j"$JOBS" -L qtfree -LE notsan)
