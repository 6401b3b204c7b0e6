#!/usr/bin/env bash
# Usage: writable.sh NAME FOLDER...  (from the project's root)
# A run with sudo leaves the build folders owned by root, and a later run as
# yourself would stop at CMake's bare "Cannot open file for write": this names
# the first path of FOLDER... that you cannot write and the mend, and fails.
set -euo pipefail
name=$1
shift
for dir in "$@"; do
  not_writable=$(find "$dir" ! -user "$(id -u)" ! -writable -print -quit 2>/dev/null || true)
  if [ -n "$not_writable" ]; then
    echo "$name: $(pwd -P)/$not_writable cannot be written by $(id -un) (left by a run as root?);" \
      "give $dir/ back with: sudo chown -R $(id -un): $(pwd -P)/$dir" >&2
    exit 1
  fi
done
