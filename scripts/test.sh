#!/usr/bin/env bash
# Installs what is missing, builds Orvane, Purgewell and Scrivlet, and runs every test:
# the plain build, the whole suite again under ASan+UBSan, and the Qt-free suites under TSan.
# A failed set-up stops at once; a stage whose build or tests fail does not stop the later
# stages. The last three lines tell each stage's result, with the number of test cases
# that skipped, and the exit status is non-zero when any stage failed.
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

# How many test cases the last ctest run in the build folder skipped, as a few words.
# ctest's log of that run (Testing/Temporary/LastTest.log) holds every test
# program's output, passed ones too; a program skips a case with GoogleTest's
# "[  SKIPPED ] Suite.Case" (written twice: when it skips and in the closing list)
# or QtTest's "SKIP   : Class::function(tag) why", and each case counts once.
# A program run as several entries ("name:2of3") counts as one program: its
# initTestCase runs in every entry, and a skip there is one case.
# A QtTest case is keyed by its whole SKIP line: the tag and the reason may both
# hold parentheses and spaces, so where the tag ends cannot be told, but a case
# writes the same function, tag and reason each time it skips, and two cases
# differ in their function or tag.
skipped_cases() {
  local log="$1/Testing/Temporary/LastTest.log" count
  if [ ! -f "$log" ]; then
    echo "skipped cases not counted (no $log)"
    return
  fi
  count=$(awk '
    /^[0-9]+\/[0-9]+ Testing: / {
      program = substr($0, index($0, " Testing: ") + 10)
      sub(/:[0-9]+of[0-9]+$/, "", program)
      next
    }
    /^\[  SKIPPED \] / {
      case_name = substr($0, 14)
      sub(/ \([0-9]+ ms\)$/, "", case_name)
      if (case_name !~ /^[0-9]+ tests?, listed below:$/) skipped[program SUBSEP case_name] = 1
      next
    }
    /^SKIP   : / { skipped[program SUBSEP substr($0, 10)] = 1 }
    END { count = 0; for (each in skipped) count++; print count }' "$log")
  case "$count" in
    0) echo "no case skipped" ;;
    1) echo "1 case skipped" ;;
    *) echo "$count cases skipped" ;;
  esac
}

summary=()
failed=0
# stage NAME BUILD TESTS FOLDER: the build, then its tests if it built. Each runs in a
# subshell that stops at its first failing command; the result goes to the summary, and
# the script goes on with the next stage.
stage() {
  local name=$1 rc
  echo "== $name"
  set +e
  (set -e; "$2"); rc=$?
  if [ "$rc" -ne 0 ]; then
    summary+=("== $name: build FAILED (exit $rc), tests not run")
  else
    # An earlier run's log would be counted where ctest writes none.
    rm -f "$4/Testing/Temporary/LastTest.log"
    (set -e; "$3"); rc=$?
    if [ "$rc" -ne 0 ]; then
      summary+=("== $name: built, tests FAILED (exit $rc), $(skipped_cases "$4")")
    else
      summary+=("== $name: built, tests passed, $(skipped_cases "$4")")
    fi
  fi
  set -e
  [ "$rc" -eq 0 ] || failed=1
}

stage "build (RelWithDebInfo)" build_plain test_plain build
stage "ASan+UBSan" build_asan test_asan build-asan
stage "TSan (Qt-free suites)" build_tsan test_tsan build-tsan

printf '%s\n' "${summary[@]}"
exit "$failed"
