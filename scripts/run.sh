#!/usr/bin/env bash
# Runs Orvane on this machine against the test peer:
#   0. stops, before it touches anything, when a client it started from the run
#      folder still runs, when another run.sh is starting one, or when another
#      program listens on 127.0.0.1:8097;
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
# Physical paths: the client sees its folder as the real path of its
# executable, also when this checkout (or its build folder) was reached through
# a link, and the lines below name it so.
cd -P "$(dirname "$0")/.."
ROOT=$(pwd -P)
RUN_DIR="$ROOT/build/run"

JOBS=${ORVANE_JOBS:-$(nproc)}
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "run: ORVANE_JOBS must be a positive number" >&2; exit 2; }
LANGUAGE_SETTING=${ORVANE_LANGUAGE:-chinese}
case "$LANGUAGE_SETTING" in
  chinese|english) ;;
  *) echo "run: ORVANE_LANGUAGE must be chinese or english" >&2; exit 2 ;;
esac

bash scripts/writable.sh run build

# The run folder is checked before anything in it, or the build, is touched: a
# second run would re-install the programs under a running client, rewrite its
# configuration and empty its peer's log. The client makes itself not dumpable,
# so its own user may not read its /proc/<pid>/exe: locks tell instead.
#   .client.lock: held by the client itself, from its start to its end (taken by
#     flock, which then becomes the client); the programs the client starts
#     (the purge copies) close every inherited descriptor, and nothing else of
#     this script holds it.
#   .run.lock: held by this script from here to its end, so that a second run
#     cannot slip in between these checks and the client's start. Programs
#     started below get it closed (without_run_lock): a daemon that set-up or the
#     build leaves behind, or the peer, would hold it for ever.
# Both names are hidden: the purge copies leave hidden files alone.
mkdir -p "$RUN_DIR"
RUN_DIR=$(cd -P "$RUN_DIR" && pwd -P)
CLIENT_LOCK="$RUN_DIR/.client.lock"
RUN_LOCK="$RUN_DIR/.run.lock"
PEER_LOG="$RUN_DIR/testpeer.log"
PORT=8097

# Something else at the path of a file opened below (a named pipe, put there by
# hand) would hold this script in its open: refused at once. A missing file is
# made below.
for file in "$CLIENT_LOCK" "$RUN_LOCK" "$PEER_LOG"; do
  if [ -e "$file" ] && [ ! -f "$file" ]; then
    echo "run: $file is not a regular file; remove it" >&2
    exit 1
  fi
done

# The id of the process holding a lock on the file, from the kernel's table of
# locks (readable by every user); nothing when it is not found there, or not
# alone. The table names the file by its file system's device and its inode.
# stat's device is that device on most file systems (ext4, overlayfs); btrfs
# gives each subvolume a device of its own, and there the table has the device
# of the mount that holds the file. Both device and inode must match: an inode
# alone could be another file system's. Even both may name two files: btrfs
# numbers inodes per subvolume, so a snapshot of this checkout has its copy of
# this lock file under the same device and inode, held by the client run there.
lock_holder() {
  local dev ino mount_dev status=0
  read -r dev ino < <(stat -L -c '%d %i' "$1") || return 0
  locks_holder_of "$(( ((dev >> 8) & 0xfff) | ((dev >> 32) & ~0xfff) ))" \
    "$(( (dev & 0xff) | ((dev >> 12) & ~0xff) ))" "$ino" || status=$?
  # The mount's device only where stat's has no line at all: two lines there
  # are two locks on this very file.
  [ "$status" -eq 1 ] || return 0
  mount_dev=$(mount_device "$1")
  [ -n "$mount_dev" ] || return 0
  locks_holder_of "${mount_dev%%:*}" "${mount_dev#*:}" "$ino" || true
}
# Prints the holder of the lock on MAJOR MINOR INODE where exactly one line of
# the table (waiters, "->", left out) has that file: with two, which one is
# ours cannot be told. Fails with 1 when there is none, 2 when there are more.
# One process holding two locks there (POSIX ranges, say) is not named either:
# the client holds one.
locks_holder_of() {
  awk -v id="$(printf '%02x:%02x:%d' "$1" "$2" "$3")" \
    '$2 != "->" && $6 == id { holder = $5; holders++ }
    END { if (holders == 1) print holder; exit holders == 0 ? 1 : holders > 1 ? 2 : 0 }' /proc/locks
}
# The device (major:minor) of the mount that holds the path: the mount point of
# /proc/self/mountinfo that is the longest leading part of the path (the last
# one mounted there, when several are). The mount points there have their
# space, tab, newline and backslash written as \ooo.
mount_device() {
  MOUNT_PATH=$1 awk '
    function unescape(text,   plain, at) {
      plain = ""
      while ((at = index(text, "\\")) > 0) {
        plain = plain substr(text, 1, at - 1) \
          sprintf("%c", substr(text, at + 1, 1) * 64 + substr(text, at + 2, 1) * 8 + substr(text, at + 3, 1))
        text = substr(text, at + 4)
      }
      return plain text
    }
    {
      point = unescape($5)
      if ((path == point || point == "/" || index(path, point "/") == 1) && length(point) >= longest) {
        longest = length(point)
        device = $3
      }
    }
    BEGIN { path = ENVIRON["MOUNT_PATH"] }
    END { if (device != "") print device }' /proc/self/mountinfo
}
refuse_if_client_runs() {
  local status=0 pid
  flock -n -E 75 "$CLIENT_LOCK" true || status=$?
  if [ "$status" -eq 75 ]; then
    pid=$(lock_holder "$CLIENT_LOCK")
    if [ -n "$pid" ]; then
      echo "run: Orvane from $RUN_DIR is still running (pid $pid); close it first" >&2
    else
      echo "run: the run folder $RUN_DIR is in use: Orvane from it is still running; close it first" >&2
    fi
    exit 1
  fi
  [ "$status" -eq 0 ] || exit "$status"
}
refuse_if_client_runs
exec {run_lock_fd}>>"$RUN_LOCK"
if ! flock -n "$run_lock_fd"; then
  echo "run: another scripts/run.sh is starting a client from $RUN_DIR; let it finish first" >&2
  exit 1
fi
refuse_if_client_runs  # again: one may have started since the first look
without_run_lock() { "$@" {run_lock_fd}>&-; }

# A listener on the peer's port, found in the kernel's socket tables (on
# 127.0.0.1, on every address, or on IPv6's any or mapped 127.0.0.1): the peer
# could not listen, and the client would log in to that program instead.
port_listener_uid() {
  local port_hex
  port_hex=$(printf '%04X' "$PORT")
  awk -v port="$port_hex" 'FNR > 1 && $4 == "0A" {
      n = split($2, local_address, ":")
      address = local_address[1]
      if (local_address[n] == port && (address == "0100007F" || address ~ /^0+$/ ||
          address == "0000000000000000FFFF00000100007F")) { print $8; exit }
    }' /proc/net/tcp /proc/net/tcp6 2>/dev/null || true
}
listener=$(port_listener_uid)
if [ -n "$listener" ]; then
  echo "run: another program (of user $(id -nu "$listener" 2>/dev/null || echo "$listener")) listens on" \
    "127.0.0.1:$PORT, where the test peer must listen; stop it first" >&2
  exit 1
fi

without_run_lock bash scripts/setup.sh

echo "== build"
without_run_lock cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(Orvane orvane_translations)
# Read whole: grep -q would close the pipe early and, under pipefail, the
# build tool's broken pipe would count as a missing target.
known_targets=$(without_run_lock cmake --build build --target help)
for optional in Purgewell orvane_testpeer_program; do
  if grep -q "^${optional}:" <<<"$known_targets"; then
    targets+=("$optional")
  fi
done
without_run_lock cmake --build build -j"$JOBS" --target "${targets[@]}"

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
  # Emptied here, before the peer starts: the peer's own redirection empties it
  # only once that job runs, and the wait below could meanwhile find the last
  # run's "listening on" line.
  : > "$PEER_LOG"
  # A heartbeat every second keeps the client from logging in again.
  # Started directly, not through without_run_lock: $! must be the peer's own id.
  "$BIN/orvane_testpeer" --address 127.0.0.1 --port "$PORT" --status-every 1000 --sample \
    {run_lock_fd}>&- >> "$PEER_LOG" 2>&1 &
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
# The client holds its lock for as long as it runs: flock takes it and then
# becomes the client (-F, so the command line stays ./Orvane), and neither the
# launcher nor its X server holds it. It is free: no other run got past the run
# lock since the check.
without_run_lock "${launcher[@]}" flock -n -F "$CLIENT_LOCK" ./Orvane >> orvane.out 2>> orvane.err
