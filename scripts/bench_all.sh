#!/usr/bin/env bash
# Runs every benchmark of the client and prints each figure against its goal:
#   1. stream decode against protobuf's parse alone (scripts/bench_decode.sh);
#   2. Purgewell against find (bench/purge/purge_bench.sh);
#   3. GUI-thread time per log-pane message (log_pane_bench, offscreen);
#   4. a soak run of the real client against the test peer on loopback under
#      Xvfb: CPU % of one core and resident memory sampled every 10 s, for each
#      configuration in turn (logged in with 1, 10 and 50 status notices a
#      second, not logged in, and a Qt window that does nothing as the floor).
#
#   scripts/bench_all.sh [--duration SECONDS] [--only decode,purge,logpane,soak]
# --duration is the soak time per configuration (default 600).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

DURATION=600
ONLY=decode,purge,logpane,soak
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --soak-inner) shift; SOAK_INNER=1 ;;
    *) echo "usage: $0 [--duration SECONDS] [--only decode,purge,logpane,soak]" >&2; exit 2 ;;
  esac
done
case "$DURATION" in ''|*[!0-9]*) echo "bench_all: --duration takes whole seconds" >&2; exit 2 ;; esac
wants() { [[ ",$ONLY," == *",$1,"* ]]; }

# The client's build folder (scripts/run.sh builds the same one); a Release build
# is configured where there is none yet.
BUILD=${ORVANE_BENCH_GUI_BUILD:-build}
case "$BUILD" in
  /*) BIN="$BUILD/bin" ;;
  *) BIN="$ROOT/$BUILD/bin" ;;
esac

# ---- soak: runs inside xvfb-run (DISPLAY set), started below ----------------------
tree_cpu_ticks() {  # pid -> "pid ticks" for the process and every descendant alive now
  # (the map's web engine runs in child processes: they are the client's cost too)
  awk -v root="$1" '
    FNR == 1 {
      line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
      pid = FILENAME; sub(/^\/proc\//, "", pid); sub(/\/stat$/, "", pid)
      parent[pid] = f[2]; ticks[pid] = f[12] + f[13]
    }
    END {
      for (p in parent) {
        q = p
        for (depth = 0; depth < 64 && q != "" && q != root && q != "0" && q != "1"; depth++) q = parent[q]
        if (q == root) print p, ticks[p]
      }
    }' /proc/[0-9]*/stat 2>/dev/null | LC_ALL=C sort
}

tree_delta() {  # before after -> ticks spent by the processes present in both lists
  LC_ALL=C join <(printf '%s\n' "$1") <(printf '%s\n' "$2") | awk '{ d += $3 - $2 } END { print d + 0 }'
}

sample_soak() {  # name pid seconds -> samples: time, CPU % of the client, CPU % with children, RSS kB
  local name=$1 pid=$2 seconds=$3 tick ticks=$(getconf CLK_TCK) samples=""
  local start=$SECONDS
  read -r -a stat < <(sed 's/^.*) //' "/proc/$pid/stat")
  local last=$((stat[11] + stat[12])) lastTree lastTime=$(date +%s.%N)
  lastTree=$(tree_cpu_ticks "$pid")
  local cpu tree rss now
  for ((tick = 10; tick <= seconds; tick += 10)); do
    sleep $((start + tick - SECONDS)) 2>/dev/null || true
    kill -0 "$pid" 2>/dev/null || { echo "$name: process ended early" >&2; return 1; }
    read -r -a stat < <(sed 's/^.*) //' "/proc/$pid/stat")
    tree=$(tree_cpu_ticks "$pid")
    now=$(date +%s.%N)
    cpu=$(( stat[11] + stat[12] ))
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    samples+="$tick $(awk -v c=$((cpu - last)) -v d="$(tree_delta "$lastTree" "$tree")" -v t="$ticks" -v a="$lastTime" -v b="$now" \
      'BEGIN {printf "%.3f %.3f", 100 * c / t / (b - a), 100 * (d < c ? c : d) / t / (b - a)}') $rss"$'\n'
    last=$cpu; lastTree=$tree; lastTime=$now
  done
  printf '%s' "$samples" > "$SOAK_DIR/$name.samples"
}

start_client() {  # folder auto_login -> pid of the client started there
  local dir=$1 auto=$2
  mkdir -p "$dir"
  cp "$BIN/Orvane" "$dir/"
  cat > "$dir/KYVShellConfig.json" <<JSON
{
	"shell_config":	{
		"port":	$PORT,
		"login_ip":	"127.0.0.1",
		"language":	"chinese",
		"pppra_port":	$((PORT + 1)),
		"pppra_ip":	"127.0.0.1",
		"username":	"admin",
		"password":	"orvane-demo",
		"longitude":	121.47,
		"latitude":	31.23,
		"auto_login":	$auto
	}
}
JSON
  chmod 600 "$dir/KYVShellConfig.json"
  cp "$BIN/orvane_en.qm" "$dir/"
  (
    cd "$dir"
    if [ "$(id -u)" -eq 0 ]; then
      # As in scripts/run.sh: the web engine refuses its sandbox as root.
      export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QUICK_BACKEND=software
    fi
    exec ./Orvane > client.out 2>&1
  ) &
  CLIENT_PID=$!
}

stop_pid() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

soak_inner() {
  SOAK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvane-soak.XXXXXX")
  # The client's connection managers log in at the caster's fixed port, as in
  # scripts/run.sh.
  PORT=8097
  PEER_PID=""; CLIENT_PID=""
  trap 'stop_pid "$CLIENT_PID"; stop_pid "$PEER_PID"' EXIT
  # name : notice period in ms (0 = no peer, not logged in; idle = the empty window)
  for config in idle:0 notlogged:0 login1hz:1000 notices10:100 notices50:20; do
    name=${config%%:*}; period=${config#*:}
    case "$name" in
      idle)
        "$BIN/idle_window" > /dev/null 2>&1 &
        CLIENT_PID=$! ;;
      notlogged)
        start_client "$SOAK_DIR/$name" false ;;
      *)
        # The peer answers the login and the page requests (a few sample
        # stations, as scripts/run.sh shows them) and sends a status notice
        # every period.
        "$BIN/orvane_testpeer" --address 127.0.0.1 --port "$PORT" --status-every "$period" \
          --sample > "$SOAK_DIR/$name.peer.log" 2>&1 &
        PEER_PID=$!
        sleep 1
        start_client "$SOAK_DIR/$name" true ;;
    esac
    echo "soak: $name for $DURATION s (pid $CLIENT_PID)" >&2
    sample_soak "$name" "$CLIENT_PID" "$DURATION" || true
    stop_pid "$CLIENT_PID"; CLIENT_PID=""
    stop_pid "$PEER_PID"; PEER_PID=""
  done
  python3 - "$SOAK_DIR" "$DURATION" <<'PY'
import os, sys
folder, duration = sys.argv[1], int(sys.argv[2])
warm = min(120, duration // 2)  # samples before this are the warm-up
def load(name):
    path = os.path.join(folder, name + ".samples")
    if not os.path.exists(path):
        return []
    return [tuple(float(x) for x in line.split()) for line in open(path) if line.strip()]
def slope(rows):  # MB per minute, least squares over the samples after warm-up
    rows = [r for r in rows if r[0] > warm]
    if len(rows) < 2:
        return float("nan")
    n = len(rows); mx = sum(r[0] for r in rows) / n; my = sum(r[3] for r in rows) / n
    sxx = sum((r[0] - mx) ** 2 for r in rows)
    return sum((r[0] - mx) * (r[3] - my) for r in rows) / sxx * 60 / 1024 if sxx else float("nan")
goals = {"notlogged": 0.1, "login1hz": 0.5}
def logged_in(name):  # page requests (kind 4) reach the peer only from a logged-in client
    path = os.path.join(folder, name + ".peer.log")
    if not os.path.exists(path):
        return "-"
    return "yes" if any("frame kind=4 " in line for line in open(path)) else "NO"
floor = None
print(f"soak: {duration} s per configuration, samples every 10 s, CPU and memory slope after {warm} s")
print("  CPU %: the client process; +children: with its web engine processes")
print(f"  {'configuration':<12} {'CPU %':>7} {'x floor':>8} {'+children':>9} {'RSS MB':>8} {'MB/min':>7} {'logged in':>9}")
for name in ("idle", "notlogged", "login1hz", "notices10", "notices50"):
    rows = load(name)
    if not rows:
        print(f"  {name:<12} no samples"); continue
    settled = [r for r in rows if r[0] > warm] or rows  # start-up left out
    cpu = sum(r[1] for r in settled) / len(settled)
    tree = sum(r[2] for r in settled) / len(settled)
    if name == "idle":
        floor = cpu
    ratio = f"{cpu / floor:8.1f}" if floor else "       -"
    line = (f"  {name:<12} {cpu:7.3f} {ratio} {tree:9.3f} {rows[-1][3] / 1024:8.1f} {slope(rows):7.3f}"
            f" {logged_in(name):>9}")
    if name in goals:
        line += "  goal < %.1f %%: %s" % (goals[name], "met" if cpu < goals[name] else "NOT met")
    print(line)
PY
  echo "soak samples: $SOAK_DIR"
}

if [ -n "${SOAK_INNER:-}" ]; then
  soak_inner
  exit 0
fi

echo "== machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo), load average $(cut -d' ' -f1-3 /proc/loadavg)"

if wants decode; then
  echo "== stream decode against protobuf parse alone"
  bash scripts/bench_decode.sh
fi

if wants logpane || wants soak || wants purge; then
  [ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
  echo "   client build: $BUILD ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$BUILD/CMakeCache.txt"))"
  cmake --build "$BUILD" -j"${JOBS:-4}" --target Orvane Purgewell orvane_testpeer_program \
    log_pane_bench idle_window > /dev/null
fi

if wants purge; then
  echo "== Purgewell against find"
  bash bench/purge/purge_bench.sh "$BIN/Purgewell"
fi

if wants logpane; then
  echo "== GUI-thread time per log-pane message (goal <= 0.3 ms at 50 a second; load average $(cut -d' ' -f1-3 /proc/loadavg))"
  "$BIN/log_pane_bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, re, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}
rates = {}
for r in json.load(sys.stdin)["benchmarks"]:
    ms = (r["real_time"] if "manual_time" in r["name"] else r["cpu_time"]) * scale[r["time_unit"]]
    m = re.match(r"BM_MessagesPerSecond/rate:(\d+)/previous:(\d)/.*_median$", r["name"])
    if m:
        rates.setdefault(int(m.group(1)), {})[int(m.group(2))] = ms
    elif r.get("run_type") != "aggregate":
        # Back to back: the slot alone and with its event-loop turn, for comparison.
        print("  %-40s %.3f ms" % (r["name"][3:], ms))
for rate in sorted(rates, reverse=True):
    now, before = rates[rate].get(0), rates[rate].get(1)
    line = "  %d messages a second, median of 9: %.3f ms per message, previous way %.3f ms (x%.1f)" % (
        rate, now, before, before / now if now else float("nan"))
    if rate == 50:
        line += "  goal <= 0.3 ms: " + ("met" if now <= 0.3 else "NOT met")
    print(line)'
fi

if wants soak; then
  echo "== soak of the client against the test peer under Xvfb (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --soak-inner --duration "$DURATION"
  echo "   load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
