#!/usr/bin/env bash
# Runs Orvane on this machine against the test peer:
#   1. installs what is missing (scripts/setup.sh) and builds into build/;
#   2. starts the test peer on 127.0.0.1:8097 and waits until it listens (stops
#      with the peer's error when it cannot; skipped, with a note, if it is not built);
#   3. installs the client, its translation and the purge programs into the run
#      folder build/run (the same one each time), writes a KYVShellConfig.json of
#      its own there (automatic login on, server 127.0.0.1:8097, user "admin" with
#      a throw-away password the test peer accepts), copies the project root's
#      KYVMapConfig.json there when there is one, and starts Orvane from that
#      folder: the window logs in at once and asks for its tables every second.
# The client's standard output and error go to files in the run folder. A user's
# own configuration is never read or written. Set ORVANE_LANGUAGE=english for the
# English interface and ORVANE_JOBS for the number of build jobs (default: all
# cores). Without a display the client runs on a virtual 1920x1080 screen
# (xvfb-run); stop it with Ctrl-C.
set -euo pipefail
# Physical paths: the kernel names a running client by its real path, also when
# this checkout (or its build folder) was reached through a link.
cd -P "$(dirname "$0")/.."
ROOT=$(pwd -P)
RUN_DIR="$ROOT/build/run"
physical_run_dir() {
  if [ -d "$RUN_DIR" ]; then RUN_DIR=$(cd -P "$RUN_DIR" && pwd -P); fi
}
physical_run_dir

JOBS=${ORVANE_JOBS:-$(nproc)}
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "run: ORVANE_JOBS must be a positive number" >&2; exit 2; }
LANGUAGE_SETTING=${ORVANE_LANGUAGE:-chinese}
case "$LANGUAGE_SETTING" in
  chinese|english) ;;
  *) echo "run: ORVANE_LANGUAGE must be chinese or english" >&2; exit 2 ;;
esac

# Ids of the clients started from the run folder that still run (a replaced
# executable still counts: the kernel shows it as deleted). One find compares
# every process's link; a process that ends meanwhile, or whose link may not be
# read, is left out (find's complaints and failure ignored).
running_clients() {
  local literal dir
  # The path as a pattern for -lname that matches only itself.
  literal=$(printf '%s' "$RUN_DIR/Orvane" | sed 's/[][*?\\]/\\&/g')
  { find /proc/[0-9]*/exe -maxdepth 0 \( -lname "$literal" -o -lname "$literal (deleted)" \) -printf '%h\n' \
      2>/dev/null || true; } | while IFS= read -r dir; do echo "${dir#/proc/}"; done
}
refuse_if_running() {
  local pids
  pids=$(running_clients)
  if [ -n "$pids" ]; then
    echo "run: Orvane from $RUN_DIR is still running (pid $(echo $pids)); close it first" >&2
    exit 1
  fi
}
refuse_if_running

bash scripts/writable.sh run build

bash scripts/setup.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(Orvane orvane_translations)
# Read whole: grep -q would close the pipe early and, under pipefail, the
# build tool's broken pipe would count as a missing target.
known_targets=$(cmake --build build --target help)
for optional in Purgewell orvane_testpeer_program; do
  if grep -q "^${optional}:" <<<"$known_targets"; then
    targets+=("$optional")
  fi
done
cmake --build build -j"$JOBS" --target "${targets[@]}"

# Each file goes in under a temporary name and is renamed over the old one: purge
# copies of an earlier run may still be running from this folder, and a running
# program cannot be overwritten in place.
install_file() {  # source name mode
  local temporary="$RUN_DIR/.$2.new"
  rm -f "$temporary"
  (umask 077 && cp "$1" "$temporary")
  chmod "$3" "$temporary"
  mv -f "$temporary" "$RUN_DIR/$2"
}
BIN="$ROOT/build/bin"
mkdir -p "$RUN_DIR"
physical_run_dir
refuse_if_running  # again: one may have started during the build
install_file "$BIN/Orvane" Orvane 755
install_file "$BIN/orvane_en.qm" orvane_en.qm 644
for copy in PurgewellGGA PurgewellNtripLog PurgewellKYVLog; do
  if [ -x "$BIN/$copy" ]; then install_file "$BIN/$copy" "$copy" 755; fi
done
if [ -f "$ROOT/KYVMapConfig.json" ]; then
  install_file "$ROOT/KYVMapConfig.json" KYVMapConfig.json 600
else
  rm -f "$RUN_DIR/KYVMapConfig.json"
fi

SHELL_CONFIG="$RUN_DIR/.KYVShellConfig.json.new"
rm -f "$SHELL_CONFIG"
(umask 077 && cat > "$SHELL_CONFIG") <<JSON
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
chmod 600 "$SHELL_CONFIG"
mv -f "$SHELL_CONFIG" "$RUN_DIR/KYVShellConfig.json"

PEER_PID=""
cleanup() {
  if [ -n "$PEER_PID" ]; then
    kill "$PEER_PID" 2>/dev/null || true
    wait "$PEER_PID" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -x "$BIN/orvane_testpeer" ]; then
  PEER_LOG="$RUN_DIR/testpeer.log"
  # Emptied here, before the peer starts: the peer's own redirection empties it
  # only once that job runs, and the wait below could meanwhile find the last
  # run's "listening on" line.
  : > "$PEER_LOG"
  # A heartbeat every second keeps the client from logging in again.
  "$BIN/orvane_testpeer" --address 127.0.0.1 --port 8097 --status-every 1000 --sample >> "$PEER_LOG" 2>&1 &
  PEER_PID=$!
  # The client starts only once the peer says it listens: without it the
  # client would log in to nothing.
  waited=0
  until grep -q '^listening on ' "$PEER_LOG"; do
    if ! kill -0 "$PEER_PID" 2>/dev/null; then
      PEER_PID=""
      echo "run: the test peer stopped:" >&2
      sed 's/^/  /' "$PEER_LOG" >&2
      exit 1
    fi
    if [ "$waited" -ge 100 ]; then
      echo "run: the test peer did not listen within 10 s (its log: $PEER_LOG)" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  echo "== test peer on 127.0.0.1:8097 (pid $PEER_PID, log $PEER_LOG)"
else
  echo "== test peer not built (no orvane_testpeer): the client starts without a server"
fi

cd "$RUN_DIR"
if [ "$(id -u)" -eq 0 ]; then
  # The map pages' web engine refuses its sandbox as root and its renderer
  # needs the software scene graph there.
  export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QUICK_BACKEND=software
fi
screen="the display"
launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  screen="a virtual 1920x1080 screen"
  launcher=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
echo "== Orvane from $RUN_DIR on $screen"
echo "   its output: $RUN_DIR/orvane.out and orvane.err; its log: $RUN_DIR/KYVShell*"
echo "   stop it with Ctrl-C here (or close its window)"
# Readable by the user only: the web engine echoes the map script's address,
# access key included, on standard error.
rm -f orvane.out orvane.err
(umask 077 && : > orvane.out && : > orvane.err)
"${launcher[@]}" ./Orvane >> orvane.out 2>> orvane.err
