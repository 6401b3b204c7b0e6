#!/usr/bin/env bash
# Runs Orvane on this machine against the test peer:
#   1. installs what is missing (scripts/setup.sh) and builds into build/;
#   2. starts the test peer on 127.0.0.1:8097 (skipped, with a note, if it is not built);
#   3. copies the client, its translation and the purge programs into a scratch
#      folder, writes a KYVShellConfig.json of its own there (automatic login
#      on, server 127.0.0.1:8097, user "admin" with a throw-away password the
#      test peer accepts) and starts Orvane from that folder: the window logs in
#      at once and asks for its tables every second.
# A user's own configuration is never read or written. Set ORVANE_LANGUAGE=english
# for the English interface. Without a display the client runs on a virtual
# 1920x1080 screen (xvfb-run); stop it with Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/setup.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(Orvane orvane_translations)
for optional in Purgewell orvane_testpeer_program; do
  if cmake --build build --target help | grep -q "^${optional}:"; then
    targets+=("$optional")
  fi
done
cmake --build build -j"$(nproc)" --target "${targets[@]}"

BIN="$ROOT/build/bin"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/orvane-run.XXXXXX")
cp "$BIN/Orvane" "$SCRATCH/"
cp "$BIN/orvane_en.qm" "$SCRATCH/"
for copy in PurgewellGGA PurgewellNtripLog PurgewellKYVLog; do
  [ -x "$BIN/$copy" ] && cp "$BIN/$copy" "$SCRATCH/"
done

LANGUAGE_SETTING=${ORVANE_LANGUAGE:-chinese}
case "$LANGUAGE_SETTING" in
  chinese|english) ;;
  *) echo "run: ORVANE_LANGUAGE must be chinese or english" >&2; exit 2 ;;
esac
cat > "$SCRATCH/KYVShellConfig.json" <<JSON
{
	"shell_config":	{
		"port":	8097,
		"login_ip":	"127.0.0.1",
		"language":	"$LANGUAGE_SETTING",
		"pppra_port":	8098,
		"pppra_ip":	"127.0.0.1",
		"username":	"admin",
		"password":	"orvane-demo",
		"longitude":	121.47,
		"latitude":	31.23,
		"auto_login":	true
	}
}
JSON
chmod 600 "$SCRATCH/KYVShellConfig.json"

PEER_PID=""
cleanup() {
  if [ -n "$PEER_PID" ]; then
    kill "$PEER_PID" 2>/dev/null || true
    wait "$PEER_PID" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -x "$BIN/orvane_testpeer" ]; then
  # A heartbeat every second keeps the client from logging in again.
  "$BIN/orvane_testpeer" --address 127.0.0.1 --port 8097 --status-every 1000 --sample > "$SCRATCH/testpeer.log" 2>&1 &
  PEER_PID=$!
  echo "== test peer on 127.0.0.1:8097 (pid $PEER_PID, log $SCRATCH/testpeer.log)"
else
  echo "== test peer not built (no orvane_testpeer): the client starts without a server"
fi

echo "== Orvane from $SCRATCH (log files stay there)"
cd "$SCRATCH"
if [ "$(id -u)" -eq 0 ]; then
  # The map pages' web engine refuses its sandbox as root and its renderer
  # needs the software scene graph there.
  export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QUICK_BACKEND=software
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  ./Orvane
else
  echo "   no display: running on a virtual 1920x1080 screen; Ctrl-C ends it"
  xvfb-run -a -s "-screen 0 1920x1080x24" ./Orvane
fi
