#!/usr/bin/env bash
# Purgewell against `find DIR -type f -mtime +N -delete` on identical generated trees
# (FILES files in 200 folders, one in ten made 40 days old with `touch -d`, the rest
# new), for each size given. Each size is run REPS times on fresh copies of one
# template tree, the order of the two programs alternating; the medians of the wall
# times and their ratio are printed, and after every run both trees must hold the same
# files. Purgewell purges only while the local hour is 10 and never exits, so it runs
# with a TZ that makes the local hour 10 and is stopped by its process id once it
# prints "Delete Success!"; its time runs from its start to that line (program start
# included). Peak memory is taken with /usr/bin/time.
#
# Usage: bench/purge/purge_bench.sh [path/to/Purgewell] [FILES...]   (REPS=3 by default)
set -euo pipefail

BIN=${1:-"$(dirname "$0")/../../build/bin/Purgewell"}
shift || true
SIZES=("$@")
[[ ${#SIZES[@]} -gt 0 ]] || SIZES=(10000 100000 300000)
REPS=${REPS:-3}
DAYS=7
GOAL=1.15  # Purgewell's wall time against find's, at 100,000 files and more
[[ -x $BIN ]] || { echo "no Purgewell at $BIN (build first or pass its path)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

WORK=$(mktemp -d)
PURGE_PID=
cleanup() {
  if [[ -n $PURGE_PID ]]; then kill "$PURGE_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# A TZ whose local hour is 10 now, taken anew for each run (a long run may cross an
# hour): POSIX TZ offsets are west-positive, so UTC+h is "-h".
tz_at_10() {
  local utc_hour tz
  utc_hour=$(( 10#$(date -u +%H) ))
  tz="BNC-$(( (10 - utc_hour + 24) % 24 ))"
  [[ $(TZ=$tz date +%H) == 10 ]] || { echo "could not reach hour 10 with TZ=$tz" >&2; exit 1; }
  echo "$tz"
}
tz_at_10 > /dev/null

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

make_template() {  # $1 folder, $2 files
  local per=$(( $2 / 200 )) n=0 dir names
  for top in $(seq -w 0 19); do
    for sub in $(seq 0 9); do
      dir="$1/d$top/s$sub"
      mkdir -p "$dir"
      names=()
      for i in $(seq 1 "$per"); do
        names+=("$dir/f$i.log")
        if (( n % 10 == 0 )); then printf '%s\0' "$dir/f$i.log" >&3; fi
        n=$(( n + 1 ))
      done
      touch "${names[@]}"
    done
  done 3> "$WORK/old.list"
  xargs -0 touch -d '40 days ago' < "$WORK/old.list"
}

run_purgewell() {  # $1 tree; prints wall seconds and peak KiB
  rm -f "$WORK/out"
  mkfifo "$WORK/out"
  local start end found=0 line time_pid kb tz
  tz=$(tz_at_10)
  start=$(now)
  TZ=$tz /usr/bin/time -f '%M' -o "$WORK/time.purgewell" \
    "$BIN" --filepath "$1" --retention "$DAYS" > "$WORK/out" &
  time_pid=$!
  while IFS= read -r -t 600 line; do
    if [[ $line == "Delete Success!" ]]; then found=1; break; fi
  done < "$WORK/out"
  end=$(now)
  PURGE_PID=$(ps --ppid "$time_pid" -o pid= | tr -d ' ')
  [[ $found == 1 && -n $PURGE_PID ]] || { echo "Purgewell did not report a pass" >&2; exit 1; }
  kill "$PURGE_PID"
  PURGE_PID=
  wait "$time_pid" || true
  kb=$(tail -n 1 "$WORK/time.purgewell")
  echo "$(seconds "$start" "$end") $kb"
}

run_find() {  # $1 tree; prints wall seconds and peak KiB
  local start end kb
  start=$(now)
  /usr/bin/time -f '%M' -o "$WORK/time.find" find "$1" -type f -mtime +"$DAYS" -delete
  end=$(now)
  kb=$(tail -n 1 "$WORK/time.find")
  echo "$(seconds "$start" "$end") $kb"
}

summary=()
for files in "${SIZES[@]}"; do
  echo "== $files files: generating the template tree"
  rm -rf "$WORK/template"
  make_template "$WORK/template" "$files"
  total=$(find "$WORK/template" -type f | wc -l)
  old=$(find "$WORK/template" -type f -mtime +"$DAYS" | wc -l)
  echo "files: $total, older than $DAYS days: $old"
  printf '%-5s %14s %10s %16s %10s %8s\n' "run" "Purgewell (s)" "find (s)" "Purgewell KiB" "find KiB" "ratio"
  purge_times=()
  find_times=()
  for rep in $(seq 1 "$REPS"); do
    rm -rf "$WORK/a" "$WORK/b"
    cp -a "$WORK/template" "$WORK/a"
    cp -a "$WORK/template" "$WORK/b"
    sync
    if (( rep % 2 == 1 )); then
      read -r pt pk < <(run_purgewell "$WORK/a")
      read -r ft fk < <(run_find "$WORK/b")
    else
      read -r ft fk < <(run_find "$WORK/b")
      read -r pt pk < <(run_purgewell "$WORK/a")
    fi
    left_a=$(cd "$WORK/a" && find . -type f | sort | md5sum)
    left_b=$(cd "$WORK/b" && find . -type f | sort | md5sum)
    [[ $left_a == "$left_b" ]] || { echo "the two trees differ after the purge" >&2; exit 1; }
    left=$(find "$WORK/a" -type f | wc -l)
    (( left == total - old )) || { echo "$left files left, expected $(( total - old ))" >&2; exit 1; }
    purge_times+=("$pt")
    find_times+=("$ft")
    printf '%-5s %14s %10s %16s %10s %8s\n' "$rep" "$pt" "$ft" "$pk" "$fk" \
      "$(awk -v p="$pt" -v f="$ft" 'BEGIN { printf "%.2f", p / f }')"
  done
  pm=$(median "${purge_times[@]}")
  fm=$(median "${find_times[@]}")
  ratio=$(awk -v p="$pm" -v f="$fm" 'BEGIN { printf "%.2f", p / f }')
  if (( files >= 100000 )); then
    verdict=$(awk -v r="$ratio" -v g="$GOAL" 'BEGIN { print (r <= g) ? "goal <= " g "x: met" : "goal <= " g "x: NOT met" }')
  else
    verdict="(no goal at this size: program start weighs in)"
  fi
  summary+=("$(printf '%-8s %14s %10s %8s  %s' "$files" "$pm" "$fm" "${ratio}x" "$verdict")")
  echo "same $left files left in both trees in every run"
  rm -rf "$WORK/a" "$WORK/b"
done

echo
echo "== medians of $REPS runs ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-8s %14s %10s %8s\n' "files" "Purgewell (s)" "find (s)" "ratio"
printf '%s\n' "${summary[@]}"
