#!/usr/bin/env bash
# Header list (type m, every message: -C2000000000) of a generated 200 MB plain-layout log through the `tabulo` host,
# beside `wc -l` of the same log in the same run: both read every byte once and look for line
# ends, so their ratio shows what the list itself costs. The log is read once before timing
# so that both find it in the page cache. The "peak KiB" column shows that memory stays
# constant in the size of the log.
#
#   bench/tabulo32/run.sh [BUILD_DIR]     (default: build; RUNS=5, SIZE_MB=200 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-5}"
size_mb="${SIZE_MB:-200}"
bench_start "${1:-$root/build}" tabulo loggen

log="$work/MES00.LOG"
"$bin/loggen" --layout plain --target-mb "$size_mb" --reply-every 4 --plain-form2-every 7 \
  --seed 3 --out "$log"
cat "$log" >/dev/null
"$bin/tabulo" "-tm -C2000000000 -I$log -O$work/LIST.TXT"
echo "log: $(stat -c %s "$log") bytes, list: $(($(wc -l <"$work/LIST.TXT") - 2)) messages"

bench_header
bench_row "tabulo -tm (${size_mb} MB)" "$(stat -c %s "$log")" "$runs" \
  "'$bin/tabulo' '-tm -C2000000000 -I$log -O$work/LIST.TXT'" "wc -l '$log'"
