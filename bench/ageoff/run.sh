#!/usr/bin/env bash
# Ageing a generated 200 MB log of each layout by half with `ageoff`, beside `cp` (and `dd`)
# of the same log in the same run. The messages are dated evenly over the last 60 days and the day limit
# is 30 (the default), with a keep count too large to matter, so about half of each log moves
# to the archive and the rest is rewritten. Both passes of `ageoff` stream the log; the run
# also flushes the archive and the new log to disk, which `cp` does not. Every timed run works
# on a fresh copy of the log and an empty archive; making them is not timed.
#
#   bench/ageoff/run.sh [BUILD_DIR]     (default: build; RUNS=3, SIZE_MB=200 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-3}"
size_mb="${SIZE_MB:-200}"
bench_start "${1:-$root/build}" ageoff loggen

bench_header
for layout in plain h m; do
  log="$work/SOURCE.LOG"
  "$bin/loggen" --layout "$layout" --target-mb "$size_mb" --oldest-days 60 --newest-days 0 \
    --body-lines 5 --seed 11 --out "$log"
  case "$layout" in
    plain) option="" ;;
    h) option="H" ;;
    m) option="M" ;;
  esac
  size=$(stat -c %s "$log")
  cat "$log" >/dev/null
  # One run outside the timing shows how much of the log moved.
  cp "$log" "$work/MES00.LOG"
  rm -f "$work/MES00.ALL"
  "$bin/ageoff" "$work/MES00.LOG" "$work/MES00.ALL" $option 2000000000
  moved=$(stat -c %s "$work/MES00.ALL")
  # Both commands start from the same state: a fresh copy of the log, no archive, no copy, and
  # nothing left to write back from earlier runs (untimed setup before each run).
  setup="cp '$log' '$work/MES00.LOG' && rm -f '$work/MES00.ALL' '$work/COPY.LOG' && sync"
  command="'$bin/ageoff' '$work/MES00.LOG' '$work/MES00.ALL' $option 2000000000"
  bench_setup_cmd "$setup"
  bench_setup_base_cmd "$setup"
  bench_row "ageoff $layout vs cp" "$size" "$runs" "$command" "cp '$log' '$work/COPY.LOG'"
  # cp copies inside the kernel; dd moves the same bytes through a program's own buffer, as
  # the ager does, so its row shows what reading and writing by a program costs at least.
  bench_setup_cmd "$setup"
  bench_setup_base_cmd "$setup"
  bench_row "ageoff $layout vs dd bs=256k" "$size" "$runs" "$command" \
    "dd if='$log' of='$work/COPY.LOG' bs=256k"
  echo "  moved to the archive: $moved of $size bytes"
done
