#!/usr/bin/env bash
# Leaving 1000 marked messages out of a generated 200 MB log with `mescopy -DN`, beside `cp`
# of the same log in the same run; then copying the same 1000 messages out with `-CN`. The
# header list is made from the generator's manifest (the offsets tabulo would write), with
# 1000 messages marked evenly through the log. Each timed -DN run writes a new file; the
# last row replaces an existing file, which is synced to disk before it takes the old name.
#
#   bench/mescopy/run.sh [BUILD_DIR]     (default: build; RUNS=3, SIZE_MB=200 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-3}"
size_mb="${SIZE_MB:-200}"
bench_start "${1:-$root/build}" mescopy loggen

log="$work/MES00.LOG"
"$bin/loggen" --layout plain --target-mb "$size_mb" --reply-every 3 --markers --seed 5 \
  --index "$work/MANIFEST" --out "$log"
messages=$(wc -l <"$work/MANIFEST")
size=$(stat -c %s "$log")
# The header list: first line, one line per message with its offset, closing line; every
# (messages / 1000)-th message marked.
awk -v every=$((messages / 1000)) -v end="$size" '
  BEGIN { printf "Ver 1.3 list\r\n" }
  { printf "%08d%s%05d       NAME             subject\r\n", $2, (NR % every == 0 && n < 1000) ? "M" : " ", $1 % 100000
    if (NR % every == 0) n++ }
  END { printf "%08d ----\r\n", end }' mark=M "$work/MANIFEST" >"$work/LIST.M"
sed 's/^\([0-9]\{8,\}\)M/\1D/' "$work/LIST.M" >"$work/LIST.D"
sed 's/^\([0-9]\{8,\}\)M/\1C/' "$work/LIST.M" >"$work/LIST.C"
marked=$(grep -c '^[0-9]\{8,\}D' "$work/LIST.D")
cat "$log" >/dev/null

echo "log: $size bytes, $messages messages, $marked marked"
bench_header
bench_setup_cmd "rm -f '$work/NEW.LOG' '$work/COPY.LOG'"
bench_row "mescopy -DN (new file)" "$size" "$runs" \
  "'$bin/mescopy' -DN '$work/LIST.D' '$log' '$work/NEW.LOG'" \
  "cp '$log' '$work/COPY.LOG'"
bench_setup_cmd "rm -f '$work/NEW.LOG' '$work/COPY.LOG'"
bench_row "mescopy -CN (1000 messages)" "$size" "$runs" \
  "'$bin/mescopy' -CN '$work/LIST.C' '$log' '$work/NEW.LOG'" \
  "cp '$log' '$work/COPY.LOG'"
bench_setup_cmd "echo old > '$work/NEW.LOG'; rm -f '$work/COPY.LOG'"
bench_row "mescopy -DN (replacing)" "$size" "$runs" \
  "'$bin/mescopy' -DN '$work/LIST.D' '$log' '$work/NEW.LOG'" \
  "cp '$log' '$work/COPY.LOG'"
