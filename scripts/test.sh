#!/usr/bin/env bash
# Installs what is missing, builds Orvane, Purgewell and Scrivlet, and runs every test:
# the plain build, the whole suite again under ASan+UBSan, and the Qt-free suites under TSan.
# A failed set-up stops at once; a stage whose build or tests fail does not stop the later
# stages. The last three lines tell each stage's result, and the exit status is non-zero
# when any stage failed.
# ORVANE_JOBS sets the number of build and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/writable.sh test build build-asan build-tsan

bash scripts/setup.sh

JOBS=${ORVANE_JOBS:-$(nproc)}
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "test: ORVANE_JOBS must be a positive number" >&2; exit 2; }
export CTEST_OUTPUT_ON_FAILURE=1
# The three builds take about 3.5 GB; a full disk shows up as a failed link, so say what is free.
echo "== disk: $(df -Ph . | awk 'NR==2 {print $4}') free for the builds (about 3.5 GB needed)"

build_plain() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$JOBS"
}
test_plain() { (cd build && ctest -j"$JOBS"); }

build_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=address -DORVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$JOBS"
}
test_asan() { (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j"$JOBS" -LE noasan); }

build_tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=thread \
    -DORVANE_BUILD_GUI=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j"$JOBS"
}
test_tsan() { (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j"$JOBS" -L qtfree -LE notsan); }

summary=()
failed=0
# stage NAME BUILD TESTS: the build, then its tests if it built. Each runs in a subshell
# that stops at its first failing command; the result goes to the summary, and the
# script goes on with the next stage.
stage() {
  local name=$1 rc
  echo "== $name"
  set +e
  (set -e; "$2"); rc=$?
  if [ "$rc" -ne 0 ]; then
    summary+=("== $name: build FAILED (exit $rc), tests not run")
  else
    (set -e; "$3"); rc=$?
    if [ "$rc" -ne 0 ]; then
      summary+=("== $name: built, tests FAILED (exit $rc)")
    else
      summary+=("== $name: built, tests passed")
    fi
  fi
  set -e
  [ "$rc" -eq 0 ] || failed=1
}

stage "build (RelWithDebInfo)" build_plain test_plain
stage "ASan+UBSan" build_asan test_asan
stage "TSan (Qt-free suites)" build_tsan test_tsan

printf '%s\n' "${summary[@]}"
exit "$failed"
