#!/usr/bin/env bash
# Runs every benchmark of the client and prints each figure against its goal:
#   1. stream decode against protobuf's parse alone (scripts/bench_decode.sh);
#   2. Purgewell against find (bench/purge/purge_bench.sh);
#   3. GUI-thread time per log-pane message (log_pane_bench, offscreen);
#   4. a soak run of the real client against the test peer on loopback under
#      Xvfb, configuration after configuration: a warm-up, then a measured window.
#      Per configuration: CPU % of one core for the client and for the client with
#      its web-engine processes, the GUI thread's time in ms a second, memory (PSS)
#      of the client and of the web-engine processes at start, after the warm-up and
#      at the end with its slope, and whether the client stayed logged in; then the
#      fit of the cost against notice rate and rows shown (scripts/soak_fit.py).
#
#   scripts/bench_all.sh [--warmup SECONDS] [--duration SECONDS] [--configs NAME,...]
#                        [--long] [--long-duration SECONDS] [--only decode,purge,logpane,soak]
# --warmup is the warm-up per configuration (default 600), --duration the measured
# window after it (default 600); --configs runs only the named configurations (a name
# it does not know prints the list); --long adds the long runs (2 hours measured, --long-duration
# to change it) at 10 notices a second, the default map type shown and then the painted map.
set -euo pipefail
# Its own path before the change of folder: the soak runs this script again.
SELF="$(cd -P "$(dirname "$0")" && pwd -P)/$(basename "$0")"
cd "$(dirname "$SELF")/.."
ROOT=$(pwd)

WARMUP=600
DURATION=600
LONG_DURATION=7200
LONG=""
CONFIGS=""
ONLY=decode,purge,logpane,soak
usage() {
  echo "usage: $0 [--warmup SECONDS] [--duration SECONDS] [--configs NAME,...] [--long]" \
    "[--long-duration SECONDS] [--only decode,purge,logpane,soak]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --warmup) WARMUP=${2:-}; shift 2 ;;
    --duration) DURATION=${2:-}; shift 2 ;;
    --long-duration) LONG_DURATION=${2:-}; shift 2 ;;
    --long) LONG=1; shift ;;
    --configs) CONFIGS=${2:-}; shift 2 ;;
    --only) ONLY=${2:-}; shift 2 ;;
    --soak-inner) shift; SOAK_INNER=1 ;;
    *) usage ;;
  esac
done
for value in "$WARMUP" "$DURATION" "$LONG_DURATION"; do
  case "$value" in ''|*[!0-9]*) echo "bench_all: --warmup, --duration and --long-duration take whole seconds" >&2; exit 2 ;; esac
done
[ "$DURATION" -ge 10 ] && [ "$LONG_DURATION" -ge 10 ] || { echo "bench_all: a measured window of 10 s at least" >&2; exit 2; }
wants() { [[ ",$ONLY," == *",$1,"* ]]; }

# The client's build folder (scripts/run.sh builds the same one); a Release build
# is configured where there is none yet.
BUILD=${ORVANE_BENCH_GUI_BUILD:-build}
case "$BUILD" in
  /*) BIN="$BUILD/bin" ;;
  *) BIN="$ROOT/$BUILD/bin" ;;
esac

# The soak's configurations, one a line: name, program, peer options, notice period
# and map (the peer options in one word, commas for blanks).
#   program  idle: a Qt window that does nothing (the floor); client: the client as it
#            ships, its map page hidden; map / painted: the client with the default map
#            type / the painted map picked from its map menu once logged in (soak_client)
#   peer     - : no peer, the client is not logged in
# The first five are the earlier soak's: status notices only, against the small sample.
soak_configs() {
  cat <<'LIST'
idle idle -
notlogged client -
login1hz client --sample,--status-every,1000
notices10 client --sample,--status-every,100
notices50 client --sample,--status-every,20
status-rows18 client --stations,18,--status-every,1000
status-rows18-map map --stations,18,--status-every,1000
LIST
  local rate rows map program
  for map in hidden shown; do
    program=client; [ "$map" = shown ] && program=map
    for rate in 1 10 50; do
      for rows in 0 6 18; do
        echo "mix$rate-rows$rows-$map $program --stations,$rows,--status-every,1000,--notices-per-second,$rate"
      done
    done
  done
  # Online notices also for stations beyond the shown page, whose names no fill takes.
  echo "mix10-rows36-offpage-hidden client --stations,36,--status-every,1000,--notices-per-second,10,--notices-off-page"
  echo "long-default map --stations,18,--status-every,1000,--notices-per-second,10"
  echo "long-painted painted --stations,18,--status-every,1000,--notices-per-second,10"
}

selected_configs() {  # those --configs names, else all but the long ones unless --long
  local line name
  soak_configs | while read -r line; do
    name=${line%% *}
    if [ -n "$CONFIGS" ]; then
      [[ ",$CONFIGS," == *",$name,"* ]] && echo "$line"
    elif [[ "$name" != long-* ]] || [ -n "$LONG" ]; then
      echo "$line"
    fi
  done
  return 0
}

# ---- soak: runs inside xvfb-run (DISPLAY set), started below ----------------------
tree_cpu_ticks() {  # pid -> "pid ticks" for the process and every descendant alive now
  # (the map's web engine runs in child processes: they are the client's cost too).
  # cat reads on past a process that ended meanwhile, where awk would stop at it.
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" '
    {
      line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
      parent[$1] = f[2]; ticks[$1] = f[12] + f[13]
    }
    END {
      for (p in parent) {
        q = p
        for (depth = 0; depth < 64 && q != "" && q != root && q != "0" && q != "1"; depth++) q = parent[q]
        if (q == root) print p, ticks[p]
      }
    }' | LC_ALL=C sort
}

tree_delta() {  # before after -> ticks spent by the processes present in both lists
  LC_ALL=C join <(printf '%s\n' "$1") <(printf '%s\n' "$2") | awk '{ d += $3 - $2 } END { print d + 0 }'
}

smaps_kb() {  # field pid... -> that field of smaps_rollup summed over the processes, kB
  # (a process gone counts 0). Pss shares each page among the processes that map it, so it
  # moves when any other program on the machine maps the same libraries; Private_Dirty,
  # the pages written by the process alone (its heap among them), does not.
  local field=$1 pid total=0 kb
  shift
  for pid in "$@"; do
    kb=$(awk -v f="$field:" '$1 == f {print $2; exit}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}

gui_ns() {  # pid -> time on a CPU of the process's main (GUI) thread so far, ns
  awk '{print $1}' "/proc/$1/task/$1/schedstat" 2>/dev/null || echo 0
}

count_frames() {  # peer log, kind -> frames of that kind the peer has received
  [ -f "$1" ] || { echo 0; return; }
  grep -c "^frame kind=$2 " "$1" || true
}

sample_soak() {  # name pid seconds peer_log -> a sample every 10 s (the last at seconds):
  # time, CPU % of the client, CPU % with its children, GUI thread ms a second (each
  # over the 10 s before), PSS kB of the client, PSS kB of its children, page requests
  # and login frames the peer has received so far, private dirty kB of the client and of
  # its children
  local name=$1 pid=$2 seconds=$3 peerLog=$4 ticks=$(getconf CLK_TCK) out="$SOAK_DIR/$1.samples"
  local start=$SECONDS tick stat lastTree tree now lastTime cpu last gui lastGui children
  : > "$out"
  read -r -a stat < <(sed 's/^.*) //' "/proc/$pid/stat")
  last=$((stat[11] + stat[12])); lastGui=$(gui_ns "$pid"); lastTime=$(date +%s.%N)
  lastTree=$(tree_cpu_ticks "$pid")
  for ((tick = 10; tick <= seconds; tick += 10)); do
    sleep $((start + tick - SECONDS)) 2>/dev/null || true
    kill -0 "$pid" 2>/dev/null || { echo "$name: process ended early" >&2; return 1; }
    read -r -a stat < <(sed 's/^.*) //' "/proc/$pid/stat")
    tree=$(tree_cpu_ticks "$pid")
    gui=$(gui_ns "$pid")
    now=$(date +%s.%N)
    cpu=$((stat[11] + stat[12]))
    children=$(awk -v root="$pid" '$1 != root {print $1}' <<< "$tree")
    # shellcheck disable=SC2086
    echo "$tick $(awk -v c=$((cpu - last)) -v d="$(tree_delta "$lastTree" "$tree")" -v t="$ticks" \
      -v g=$((gui - lastGui)) -v a="$lastTime" -v b="$now" 'BEGIN {
        printf "%.4f %.4f %.4f", 100 * c / t / (b - a), 100 * (d < c ? c : d) / t / (b - a), g / 1e6 / (b - a)}') \
      $(smaps_kb Pss "$pid") $(smaps_kb Pss $children) $(count_frames "$peerLog" 4) $(count_frames "$peerLog" 1) \
      $(smaps_kb Private_Dirty "$pid") $(smaps_kb Private_Dirty $children)" >> "$out"
    last=$cpu; lastTree=$tree; lastTime=$now; lastGui=$gui
  done
}

start_client() {  # folder auto_login program [its arguments] -> pid of the client started there
  local dir=$1 auto=$2 program=$3
  shift 3
  mkdir -p "$dir"
  cp "$BIN/$program" "$dir/"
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
    exec "./$program" "$@" < /dev/null > client.out 2>&1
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
  local name program peer measure total=0 line peerLog lines
  mapfile -t lines < <(selected_configs)
  for line in "${lines[@]}"; do
    read -r name program peer <<< "$line"
    measure=$DURATION; [[ "$name" == long-* ]] && measure=$LONG_DURATION
    total=$((total + WARMUP + measure + 2))
  done
  echo "soak: ${#lines[@]} configurations, warm-up $WARMUP s and $DURATION s measured each (long runs $LONG_DURATION s):" \
    "about $((total / 3600)) h $((total % 3600 / 60)) min in all, from $(date -u +%H:%M) UTC" >&2
  printf 'name\tprogram\tpeer\twarmup\tmeasure\n' > "$SOAK_DIR/configs.tsv"
  for line in "${lines[@]}"; do
    read -r name program peer <<< "$line"
    measure=$DURATION; [[ "$name" == long-* ]] && measure=$LONG_DURATION
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$program" "$peer" "$WARMUP" "$measure" >> "$SOAK_DIR/configs.tsv"
    peerLog=""
    if [ "$peer" != - ]; then
      peerLog="$SOAK_DIR/$name.peer.log"
      # shellcheck disable=SC2046
      "$BIN/orvane_testpeer" --address 127.0.0.1 --port "$PORT" $(tr , ' ' <<< "$peer") < /dev/null > "$peerLog" 2>&1 &
      PEER_PID=$!
      sleep 1
    fi
    case "$program" in
      idle) "$BIN/idle_window" < /dev/null > /dev/null 2>&1 & CLIENT_PID=$! ;;
      client) start_client "$SOAK_DIR/$name" "$([ -n "$peerLog" ] && echo true || echo false)" Orvane ;;
      map) start_client "$SOAK_DIR/$name" true soak_client --map-after 5 ;;
      painted) start_client "$SOAK_DIR/$name" true soak_client --painted-map-after 5 ;;
    esac
    echo "soak: $name, $WARMUP s warm-up and $measure s measured (pid $CLIENT_PID, load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    sample_soak "$name" "$CLIENT_PID" $((WARMUP + measure)) "$peerLog" || true
    stop_pid "$CLIENT_PID"; CLIENT_PID=""
    stop_pid "$PEER_PID"; PEER_PID=""
  done
  python3 - "$SOAK_DIR" <<'PY'
import csv, os, sys
folder = sys.argv[1]
configs = list(csv.DictReader(open(os.path.join(folder, "configs.tsv")), delimiter="\t"))
def load(name):
    path = os.path.join(folder, name + ".samples")
    if not os.path.exists(path):
        return []
    return [[float(x) for x in line.split()] for line in open(path) if line.strip()]
def mean(values):
    return sum(values) / len(values) if values else float("nan")
def slope(rows, column):  # MB an hour, least squares over the rows
    if len(rows) < 2 or any(len(r) <= column for r in rows):
        return float("nan")
    n = len(rows); mx = mean([r[0] for r in rows]); my = mean([r[column] for r in rows])
    sxx = sum((r[0] - mx) ** 2 for r in rows)
    return sum((r[0] - mx) * (r[column] - my) for r in rows) / sxx * 3600 / 1024 if sxx else float("nan")
def mb(kb):
    return "%.1f" % (kb / 1024)
# Goals on the client alone and on the client with its web engine (CPU % of a core).
def cpu_goal(name):
    if name == "notlogged":
        return 0.1
    if name in ("login1hz", "status-rows18", "status-rows18-map"):
        return 0.5
    if name.startswith("mix10-") or name.startswith("long-"):
        return 1.5
    if name.startswith("mix50-"):
        return 4.0
    return None
results = []
floor = None
print("soak: CPU % of one core and GUI-thread ms a second are means over the measured window;")
print("  +engine: the client with its web-engine processes; PSS MB at start (10 s), after the")
print("  warm-up and at the end, slope in MB an hour over the measured window; logged in: one")
print("  login frame at the peer and page requests in the last 10 s; private: the slope of the")
print("  private dirty memory (MB an hour; PSS moves with other programs using the same libraries)")
print(f"  {'configuration':<28} {'CPU %':>7} {'+engine':>7} {'GUI ms/s':>8}"
      f" {'client PSS MB':>17} {'MB/h':>6} {'engine PSS MB':>17} {'MB/h':>6} {'private MB/h':>13} {'logged in':>9}  goals")
for c in configs:
    name, warm = c["name"], int(c["warmup"])
    rows = load(name)
    measured = [r for r in rows if r[0] > warm]
    if not measured:
        print(f"  {name:<28} no samples in the measured window"); continue
    cpu, tree, gui = (mean([r[i] for r in measured]) for i in (1, 2, 3))
    if name == "idle":
        floor = cpu
    before = [r for r in rows if r[0] <= warm] or rows[:1]
    start, warmed, end = rows[0], before[-1], rows[-1]
    client_slope, engine_slope = slope(measured, 4), slope(measured, 5)
    client_private, engine_private = slope(measured, 8), slope(measured, 9)
    if c["peer"] == "-":
        logged = "-"
    else:
        stayed = end[7] == 1 and len(rows) > 1 and end[6] > rows[-2][6]
        logged = "yes" if stayed else "NO (%d logins)" % end[7]
    goals = []
    goal = cpu_goal(name)
    if goal is not None:
        goals.append("CPU < %.1f: %s" % (goal, "met" if cpu < goal and tree < goal else "NOT met"))
    if name in ("status-rows18", "status-rows18-map"):
        goals.append("GUI < 3 ms/s: " + ("met" if gui < 3 else "NOT met"))
    if name.startswith("long-"):
        goals.append("memory < 2 / 5 MB/h: " + ("met" if max(client_slope, client_private) < 2 and
                                                  max(engine_slope, engine_private) < 5 else "NOT met"))
    print(f"  {name:<28} {cpu:7.3f} {tree:7.3f} {gui:8.3f}"
          f" {mb(start[4]):>5}/{mb(warmed[4]):>5}/{mb(end[4]):>5} {client_slope:6.2f}"
          f" {mb(start[5]):>5}/{mb(warmed[5]):>5}/{mb(end[5]):>5} {engine_slope:6.2f}"
          f" {client_private:6.2f}/{engine_private:6.2f} {logged:>9}  {'; '.join(goals)}")
    if name.startswith("long-"):
        first = [r for r in measured if r[0] <= warm + 1200]
        last = [r for r in measured if r[0] > end[0] - 1200]
        print(f"  {'':<28} first 20 min CPU {mean([r[1] for r in first]):.3f} % (+engine {mean([r[2] for r in first]):.3f}),"
              f" last 20 min {mean([r[1] for r in last]):.3f} % (+engine {mean([r[2] for r in last]):.3f})")
    results.append([name, "%.4f" % cpu, "%.4f" % tree, "%.4f" % gui, "%.0f" % start[4], "%.0f" % warmed[4],
                    "%.0f" % end[4], "%.3f" % client_slope, "%.0f" % start[5], "%.0f" % warmed[5], "%.0f" % end[5],
                    "%.3f" % engine_slope, "%.3f" % client_private, "%.3f" % engine_private, logged.split(" ")[0]])
if floor:
    print(f"  floor (a Qt window that does nothing): {floor:.3f} %")
with open(os.path.join(folder, "results.tsv"), "w") as out:
    out.write("\t".join(["name", "cpu", "cpu_engine", "gui_ms_s", "client_pss_start_kb", "client_pss_warm_kb",
                         "client_pss_end_kb", "client_mb_h", "engine_pss_start_kb", "engine_pss_warm_kb",
                         "engine_pss_end_kb", "engine_mb_h", "client_private_mb_h", "engine_private_mb_h",
                         "logged_in"]) + "\n")
    for r in results:
        out.write("\t".join(r) + "\n")
PY
  echo "soak samples: $SOAK_DIR"
  python3 "$ROOT/scripts/soak_fit.py" "$SOAK_DIR/results.tsv" || true
}

if [ -n "$CONFIGS" ]; then
  known=$(soak_configs | awk '{print $1}')
  for name in ${CONFIGS//,/ }; do
    grep -qx -- "$name" <<< "$known" || {
      echo "bench_all: no soak configuration $name; there are:" $known >&2
      exit 2
    }
  done
fi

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
    log_pane_bench idle_window soak_client > /dev/null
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
  soak_args=(--soak-inner --warmup "$WARMUP" --duration "$DURATION" --long-duration "$LONG_DURATION")
  [ -n "$LONG" ] && soak_args+=(--long)
  [ -n "$CONFIGS" ] && soak_args+=(--configs "$CONFIGS")
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$SELF" "${soak_args[@]}"
  echo "   load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
