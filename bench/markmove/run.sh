#!/usr/bin/env bash
# Carrying marks from a thread list into its header list with `markmove -M`, for a list of
# 10000 messages (and one of 100000), beside `cp` of the header list in the same run. The
# lists are made from a generated log by tabulo and threadix; every tenth thread-list line is
# marked, and every header-list line carries an old mark to be cleared.
#
#   bench/markmove/run.sh [BUILD_DIR]     (default: build; RUNS=5 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-5}"
bench_start "${1:-$root/build}" markmove loggen tabulo threadix

bench_header
for count in 10000 100000; do
  "$bin/loggen" --layout plain --count "$count" --reply-every 3 --seed 9 --out "$work/MES.LOG"
  "$bin/tabulo" "-tm -I$work/MES.LOG -O$work/CLEAN.TXT"
  mkdir -p "$work/tmp"
  "$bin/threadix" "$work/CLEAN.TXT" "$work/THR.TXT" "$work/THR.DAT" "$work/tmp" >/dev/null
  # Old marks on every message line of the header list; marks on every tenth thread line.
  sed 's/^\([0-9]\{8\}\) /\1D/' "$work/CLEAN.TXT" >"$work/LIST.TXT"
  awk 'NR > 1 && NR % 10 == 0 { $0 = "C" substr($0, 2) } { print }' "$work/THR.TXT" >"$work/MARKED.TXT"
  lines=$(wc -l <"$work/LIST.TXT")
  size=$(stat -c %s "$work/LIST.TXT")
  bench_row "markmove -M ($lines lines)" "$size" "$runs" \
    "'$bin/markmove' -M '$work/MARKED.TXT' '$work/THR.DAT' '$work/LIST.TXT' '$work/OUT.TXT'" \
    "cp '$work/LIST.TXT' '$work/COPY.TXT'"
done
