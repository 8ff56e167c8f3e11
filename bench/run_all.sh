#!/usr/bin/env bash
# Every benchmark under bench/, then one table of all their rows: for each tool and input,
# the tool's median wall time, the baseline's (a reference program, cp, wc -l ...) timed in
# turn with it in the same run, the median of their pair ratios and the tool's peak memory.
# The benchmarks that take a log size run twice, on a 1 MB and on a 200 MB log, so the table
# shows that peak memory does not grow with the log.
#
#   bench/run_all.sh [BUILD_DIR]     (default: build/release, built by `make bench`)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT
export BENCH_ROWS_FILE="$rows"

sized="ageoff limit logfold mescopy tabulo32"
for script in "$root"/bench/*/run.sh; do
  name="$(basename "$(dirname "$script")")"
  if [[ " $sized " == *" $name "* ]]; then
    for size in 1 200; do
      echo "== $name, ${size} MB log"
      # The threadix row of bench/limit has an input of its own size: run it once.
      LIMIT_THREADIX=$([ "$size" = 1 ] && echo no || echo yes) SIZE_MB=$size bash "$script" "$build"
    done
  else
    echo "== $name"
    bash "$script" "$build"
  fi
done

echo
echo "== all benchmarks ($(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr))"
source "$root/bench/lib.sh"
bench_header
cat "$rows"
