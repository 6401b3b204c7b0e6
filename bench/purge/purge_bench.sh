#!/usr/bin/env bash
# Purgewell against `find DIR -type f -mtime +N -delete` on two identical generated
# trees (FILES files in 200 folders, one in ten 40 days old, the rest new), measuring
# wall time and peak memory with /usr/bin/time. Purgewell purges only while the local
# hour is 10 and never exits, so it runs with a TZ that makes the local hour 10, and is
# stopped by its process id once it prints "Delete Success!".
#
# Usage: bench/purge/purge_bench.sh [path/to/Purgewell] [FILES]
set -euo pipefail

BIN=${1:-"$(dirname "$0")/../../build/bin/Purgewell"}
FILES=${2:-100000}
DAYS=7
[[ -x $BIN ]] || { echo "no Purgewell at $BIN (build first or pass its path)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

WORK=$(mktemp -d)
PURGE_PID=
cleanup() {
  if [[ -n $PURGE_PID ]]; then kill "$PURGE_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== generating $FILES files in $WORK"
PER_FOLDER=$(( FILES / 200 ))
mkdir -p "$WORK/a"
n=0
for top in $(seq -w 0 19); do
  for sub in $(seq 0 9); do
    dir="$WORK/a/d$top/s$sub"
    mkdir -p "$dir"
    for i in $(seq 1 "$PER_FOLDER"); do
      : > "$dir/f$i.log"
      if (( n % 10 == 0 )); then printf '%s\0' "$dir/f$i.log"; fi
      n=$(( n + 1 ))
    done
  done
done > "$WORK/old.list"
xargs -0 touch -d '40 days ago' < "$WORK/old.list"
cp -a "$WORK/a" "$WORK/b"
total=$(find "$WORK/a" -type f | wc -l)
old=$(find "$WORK/a" -type f -mtime +"$DAYS" | wc -l)
echo "files: $total, older than $DAYS days: $old (both trees)"

# Local hour 10 now: POSIX TZ offsets are west-positive, so UTC+h is "-h".
utc_hour=$(( 10#$(date -u +%H) ))
TZ_AT_10="BNC-$(( (10 - utc_hour + 24) % 24 ))"
[[ $(TZ=$TZ_AT_10 date +%H) == 10 ]] || { echo "could not reach hour 10 with TZ=$TZ_AT_10" >&2; exit 1; }

echo "== Purgewell"
mkfifo "$WORK/out"
start=$(date +%s.%N)
TZ=$TZ_AT_10 /usr/bin/time -f '%e %M' -o "$WORK/time.purgewell" \
  "$BIN" --filepath "$WORK/a" --retention "$DAYS" > "$WORK/out" &
TIME_PID=$!
found=0
while IFS= read -r -t 600 line; do
  if [[ $line == "Delete Success!" ]]; then found=1; break; fi
done < "$WORK/out"
end=$(date +%s.%N)
PURGE_PID=$(ps --ppid "$TIME_PID" -o pid= | tr -d ' ')
[[ $found == 1 && -n $PURGE_PID ]] || { echo "Purgewell did not report a pass" >&2; exit 1; }
kill "$PURGE_PID"
PURGE_PID=
wait "$TIME_PID" || true
read -r _ purge_kb < <(tail -n 1 "$WORK/time.purgewell")
purge_wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')

echo "== find -delete"
/usr/bin/time -f '%e %M' -o "$WORK/time.find" find "$WORK/b" -type f -mtime +"$DAYS" -delete
read -r find_wall find_kb < <(tail -n 1 "$WORK/time.find")

left_a=$(cd "$WORK/a" && find . -type f | sort | md5sum)
left_b=$(cd "$WORK/b" && find . -type f | sort | md5sum)
[[ $left_a == "$left_b" ]] || { echo "the two trees differ after the purge" >&2; exit 1; }
left=$(find "$WORK/a" -type f | wc -l)

printf '\n%-10s %12s %16s\n' "program" "wall (s)" "peak RSS (KiB)"
printf '%-10s %12.3f %16s\n' "Purgewell" "$purge_wall" "$purge_kb"
printf '%-10s %12.3f %16s\n' "find" "$find_wall" "$find_kb"
echo "files left in each tree: $left of $total (same set)"
echo "Purgewell wall time is from start to its \"Delete Success!\" line (program start included)."
