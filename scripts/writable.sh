#!/usr/bin/env bash
# Usage: writable.sh NAME FOLDER...  (from the project's root)
# A later build stops at CMake's bare "Cannot open file for write" where a path
# of FOLDER... cannot be written: this names the first such path and the mend,
# and fails. Two ways to get there: a run with sudo leaves the folders owned by
# root, or a folder of yours was made read-only (chmod a-w build: nothing can
# then be made below it). Of your own paths only folders are looked at.
set -euo pipefail
name=$1
shift
me=$(id -un 2>/dev/null || id -u)
for dir in "$@"; do
  not_writable=$(find "$dir" \( ! -user "$(id -u)" -o -type d \) ! -writable -print -quit 2>/dev/null || true)
  if [ -z "$not_writable" ]; then
    continue
  fi
  # The mend is quoted as the shell reads it, to be pasted whatever the path holds.
  folder=$(printf %q "$(pwd -P)/$dir")
  if [ -O "$not_writable" ]; then
    echo "$name: $(pwd -P)/$not_writable cannot be written by $me, though it is yours (made read-only?);" \
      "make $dir/ writable again with: chmod -R u+w $folder" >&2
  else
    echo "$name: $(pwd -P)/$not_writable cannot be written by $me (left by a run as root?);" \
      "give $dir/ back with: sudo chown -R $(printf %q "$me"): $folder" >&2
  fi
  exit 1
done
