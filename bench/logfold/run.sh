#!/usr/bin/env bash
# Ageing a generated 200 MiB log by half with `logfold LOG ARCHIVE S<half> C2147483647`, beside `cp` of the
# same log in the same run. Every timed run works on a fresh copy of the log and an empty
# archive; making the copy is not timed. The ageing reads the whole log twice (the scan, then
# the move and the rewrite) and writes every byte once, to the archive or the work file, and
# flushes both to the disk before the log is replaced.
#
#   bench/logfold/run.sh [BUILD_DIR]     (default: build; RUNS=5, SIZE_MB=200 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-5}"
size_mb="${SIZE_MB:-200}"
bench_start "${1:-$root/build}" logfold loggen

log="$work/MES00.LOG"
"$bin/loggen" --layout h --target-mb "$size_mb" --seed 3 --markers --out "$log"
bytes=$(stat -c %s "$log")
half=$((bytes / 2))

# One checked run first: the archive and the new log together hold the old log's messages.
cp "$log" "$work/check.LOG"
"$bin/logfold" "$work/check.LOG" "$work/check.ALL" "S$half" C2147483647 T99999 >/dev/null
echo "log $bytes bytes: archive $(stat -c %s "$work/check.ALL") bytes, kept $(stat -c %s "$work/check.LOG") bytes"

bench_header
bench_setup_cmd "cp '$log' '$work/copy.LOG' && rm -f '$work/copy.ALL'"
bench_row "logfold age by half (S)" "$bytes" "$runs" \
  "'$bin/logfold' '$work/copy.LOG' '$work/copy.ALL' S$half C2147483647 T99999" "cp '$log' '$work/cp.LOG'"
# logfold flushes the archive and the new log to the disk before it replaces the log; the
# same comparison with a copy that is flushed too.
bench_setup_cmd "cp '$log' '$work/copy.LOG' && rm -f '$work/copy.ALL'"
bench_row "  ... beside cp + sync" "$bytes" "$runs" \
  "'$bin/logfold' '$work/copy.LOG' '$work/copy.ALL' S$half C2147483647 T99999" \
  "cp '$log' '$work/cp.LOG' && sync '$work/cp.LOG'"
