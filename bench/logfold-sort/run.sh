#!/usr/bin/env bash
# Sorting logs with `logfold LOG -S`: a 4000-message log and a 200,000-message log, both
# generated in shuffled order, each beside `sort` of the same log's bytes (a file of the same
# size) in the same run. Each figure is the median wall time of RUNS runs; every run sorts a
# fresh copy of the log, and the copy is not timed.
#
#   bench/logfold-sort/run.sh [BUILD_DIR]     (default: build; RUNS=5 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
runs="${RUNS:-5}"
logfold="$build/bin/logfold"
loggen="$build/bin/loggen"
for program in "$logfold" "$loggen"; do
  [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Median wall milliseconds of: copy LOG to a fresh file, then run the command on the copy.
time_sort_log() {
  local log="$1"
  for _ in $(seq "$runs"); do
    cp "$log" "$work/copy.LOG"
    local start end
    start=$(now_ns)
    "$logfold" "$work/copy.LOG" -S >/dev/null
    end=$(now_ns)
    echo $(((end - start) / 1000000))
  done | median
}

time_coreutils_sort() {
  local log="$1"
  for _ in $(seq "$runs"); do
    cp "$log" "$work/copy.txt"
    local start end
    start=$(now_ns)
    LC_ALL=C sort "$work/copy.txt" -o "$work/sorted.txt"
    end=$(now_ns)
    echo $(((end - start) / 1000000))
  done | median
}

printf '%-12s %12s %12s %16s %14s %10s\n' messages log_bytes kept_bytes "logfold -S ms" "sort ms" ratio
for count in 4000 200000; do
  log="$work/MES$count.LOG"
  "$loggen" --layout plain --count "$count" --order shuffle --seed 7 --out "$log"
  cp "$log" "$work/check.LOG"
  "$logfold" "$work/check.LOG" -S >/dev/null
  logfold_ms=$(time_sort_log "$log")
  sort_ms=$(time_coreutils_sort "$log")
  ratio=$(awk -v a="$logfold_ms" -v b="$sort_ms" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')
  printf '%-12s %12s %12s %16s %14s %10s\n' "$count" "$(stat -c %s "$log")" \
    "$(stat -c %s "$work/check.LOG")" "$logfold_ms" "$sort_ms" "$ratio"
done
