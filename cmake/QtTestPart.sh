#!/usr/bin/env bash
# Runs one part of a QtTest program: QtTestPart.sh K N PROGRAM runs the test
# functions that the program lists with -functions at places K-1, K-1+N,
# K-1+2N, ... of its list (counted from 0). The list is read from the built
# program at every run, so a function added or renamed lands in some part and
# the N parts together run each function once. Every part runs the program's
# initTestCase and cleanupTestCase.
set -euo pipefail

if [ $# -ne 3 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ && "$2" =~ ^[1-9][0-9]*$ ]] || [ "$1" -gt "$2" ]; then
  echo "usage: QtTestPart.sh K N PROGRAM (1 <= K <= N)" >&2
  exit 2
fi
part=$1 parts=$2 program=$3

if ! listing=$("$program" -functions); then
  echo "QtTestPart: $program -functions failed" >&2
  exit 1
fi
# Only "name()" lines are functions; anything else the program printed is not.
all=()
while IFS= read -r line; do
  if [[ "$line" =~ ^([A-Za-z_][A-Za-z0-9_]*)\(\)$ ]]; then all+=("${BASH_REMATCH[1]}"); fi
done <<<"$listing"
if [ ${#all[@]} -eq 0 ]; then
  echo "QtTestPart: $program -functions listed no test function" >&2
  exit 1
fi
if [ ${#all[@]} -lt "$parts" ]; then
  echo "QtTestPart: $program has ${#all[@]} test functions, fewer than its $parts parts" >&2
  exit 1
fi

mine=()
for ((i = part - 1; i < ${#all[@]}; i += parts)); do mine+=("${all[i]}"); done
# exec: the program itself is what CTest's time limit kills.
exec "$program" "${mine[@]}"
