#!/usr/bin/env bash
# Sorting logs with `logfold LOG -S`: a 4000-message log and a 200,000-message log, both
# generated in shuffled order, each beside `sort` of the same log's bytes (a file of the same
# size) in the same run. Every timed sort works on a fresh copy of the log; the copy is not
# timed. Plain-layout numbers wrap after 99999, so the long log holds each number about twice
# and its sorted form keeps about half of its bytes (the "kept" column).
#
#   bench/logfold-sort/run.sh [BUILD_DIR]     (default: build; RUNS=5 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-5}"
bench_start "${1:-$root/build}" logfold loggen

bench_header
for count in 4000 200000; do
  log="$work/MES$count.LOG"
  "$bin/loggen" --layout plain --count "$count" --order shuffle --seed 7 --out "$log"
  cp "$log" "$work/check.LOG"
  "$bin/logfold" "$work/check.LOG" -S >/dev/null
  bench_setup_cmd "cp '$log' '$work/copy.LOG'"
  bench_row "logfold -S ($count msgs)" "$(stat -c %s "$log")" "$runs" \
    "'$bin/logfold' '$work/copy.LOG' -S" "LC_ALL=C sort '$log' -o '$work/sorted.txt'"
  echo "  kept after the sort: $(stat -c %s "$work/check.LOG") bytes"
done
