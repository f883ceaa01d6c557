#!/usr/bin/env bash
# Game days the balance simulator plays per second and per core, over 1, 2, 4, 8 and 15 worker
# threads, with the memory store and with SQLite saves (--disk), as the median of RUNS runs.
# Usage: bench/sim_throughput.sh BUILD_DIR [RUNS] [THREADS...]
# Every run plays the same seeded batch (all strategies), so the runs differ only in their timing.
# The disk batch is smaller: each step is a transaction synced to disk.
set -euo pipefail
build=${1:?build folder}
runs=${2:-3}
shift $(($# > 1 ? 2 : 1))
threads=("$@")
[ ${#threads[@]} -eq 0 ] && threads=(1 2 4 8 15)
sim="$build/dalang-sim"
data="$(cd "$(dirname "$0")/.." && pwd)/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: prints "days seconds" from the simulator's summary line.
one() {
  local t=$1
  shift
  TMPDIR="$work" "$sim" --data "$data" --threads "$t" --no-timing --out "$work/out" "$@" 2>&1 >/dev/null |
    sed -n 's/^\([0-9]*\) game days in \([0-9.e+-]*\) s on .*/\1 \2/p' | tail -1
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Median days per second per core over the runs.
measure() {
  local t=$1
  shift
  for ((r = 0; r < runs; r++)); do
    one "$t" "$@" | awk -v t="$t" '{printf "%.0f\n", $1 / $2 / t}'
  done | median
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '| threads | memory: days/s per core | memory: days/s | disk: days/s per core | disk: days/s |\n'
printf '|---:|---:|---:|---:|---:|\n'
for t in "${threads[@]}"; do
  mem=$(measure "$t" --games 30 --days 200)
  disk=$(measure "$t" --games 4 --days 40 --disk)
  printf '| %s | %s | %s | %s | %s |\n' "$t" "$mem" $((mem * t)) "$disk" $((disk * t))
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
