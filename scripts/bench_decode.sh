#!/usr/bin/env bash
# Builds the stream decode benchmark (Release) and prints, for 1 MB and 10 MB of
# a control server's mixed stream, the speed of each decode path against
# protobuf's parse alone, from interleaved repetitions of one run. Each goal is
# judged on the medians of the repetitions; the ratio of the fastest
# repetitions follows beside it (what the path can do when nothing else runs).
#   scripts/bench_decode.sh [repetitions]
# Goals: the plain loop and the decode thread's step >= 0.9, the threaded layer
# >= 0.8. Ratios are of wall-clock speeds; CPU-time ratios follow in brackets
# (less disturbed by a loaded machine): of the single-thread paths, and of the
# decode thread for the threaded layer. The decoder parses each payload onto an
# arena of its own: each path's speed against protobuf's parse on an arena
# follows last.
set -euo pipefail
cd "$(dirname "$0")/.."

REPETITIONS=${1:-9}
BUILD=${ORVANE_BENCH_BUILD:-build-bench}
JOBS=${JOBS:-4}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_GUI=OFF \
  -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target stream_decode_bench -j"$JOBS" >/dev/null

OUT="$BUILD/stream_decode_bench.json"
# Run inside the build folder: the connection layer writes its log file into
# the working folder.
(cd "$BUILD" && ./bin/stream_decode_bench --benchmark_repetitions="$REPETITIONS" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out=stream_decode_bench.json --benchmark_out_format=json >/dev/null 2>&1)

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$OUT" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
fastest, median = {}, {}
for r in runs:
    name = r["run_name"].replace("/real_time", "").replace("/manual_time", "")
    times = (r["real_time"], r["cpu_time"])
    if r.get("run_type") == "iteration":
        if name not in fastest or times[0] < fastest[name][0]:
            fastest[name] = times
    elif r.get("aggregate_name") == "median":
        median[name] = times + (r.get("decode_cpu_ms"),)
goals = {"BM_PlainLoop": 0.9, "BM_DecodeStep": 0.9, "BM_ThreadedLayer": 0.8}
for size in ("1", "10"):
    base, fast = median.get("BM_ParseAlone/" + size), fastest.get("BM_ParseAlone/" + size)
    if not base or not fast:
        continue
    arena = median.get("BM_ParseAloneOnArena/" + size)
    print(f"{size} MB: parse alone {base[0]:.1f} ms (median), {fast[0]:.1f} ms (fastest)"
          + (f"; on an arena {arena[0]:.1f} ms (median)" if arena else ""))
    for path, goal in goals.items():
        run, best = median.get(f"{path}/{size}"), fastest.get(f"{path}/{size}")
        if not run or not best:
            continue
        wall = base[0] / run[0]
        line = f"  {path[3:]:<14} {run[0]:7.1f} ms  {wall:.2f}x"
        if path != "BM_ThreadedLayer":
            line += f"  [cpu {base[1] / run[1]:.2f}x]"
        elif run[2]:
            line += f"  [decode thread cpu {base[1] / run[2]:.2f}x]"
        line += f"  [fastest {best[0]:.1f} ms, {fast[0] / best[0]:.2f}x]"
        if arena:
            line += f"  [against the arena parse {arena[0] / run[0]:.2f}x]"
        line += "  goal >= %.1f: %s" % (goal, "met" if wall >= goal else "NOT met")
        print(line)
EOF
