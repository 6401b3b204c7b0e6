#!/usr/bin/env bash
# Installs every package that building, running and testing Orvane needs on Debian 12.
# Idempotent: when everything is already installed it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  protobuf-compiler libprotobuf-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools qtwebengine5-dev
  libjs-leaflet
  libqt5svg5-dev
  libcjson-dev libsqlite3-dev libsecret-1-dev
  xvfb xauth
  locales  # localedef's sources: the start-up test builds a decimal-comma locale
  fonts-noto-cjk fonts-liberation2
  gnome-keyring dbus dbus-x11 libsecret-tools
  binutils time procps
  btrfs-progs  # mkfs.btrfs: the scripts' test runs a second run.sh on a btrfs image (as root)
)

# One query for all: a name dpkg does not know at all makes dpkg-query complain
# and fail, but it still lists the others, one "name status" line each (a name
# of several architectures on several lines; installed when one of them is).
listing=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done <<<"$listing"
missing=()
for p in "${PACKAGES[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
