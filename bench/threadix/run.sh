#!/usr/bin/env bash
# Threading header lists of 8191 messages with threadix, beside `cat` of the same list in the
# same run: a list of a log in number order, of a shuffled log, and of a log with repeated
# messages (which the sort handles with its exchange passes). The lists come from generated
# logs through the header-list library's host (`tabulo`, type m).
#
# The "reference" rows run the same steps with the reference algorithms (exchange passes in
# every sort window, every reply search scanned to the end of the table), built here from
# reference_run.cpp against the threadix library; each reference output is compared byte for
# byte with threadix's.
#
#   bench/threadix/run.sh [BUILD_DIR]     (default: build; RUNS=5 by default)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
runs="${RUNS:-5}"
bench_start "${1:-$root/build}" threadix loggen tabulo

reference="$work/reference_run"
"${CXX:-c++}" -O2 -std=c++20 -I"$root" "$root/bench/threadix/reference_run.cpp" \
  "$build/archive/libthreadix_core.a" "$build/archive/libplatform.a" -o "$reference"

bench_header
for kind in ascending shuffled repeated; do
  case $kind in
    ascending) options=(--order asc) ;;
    shuffled) options=(--order shuffle) ;;
    repeated) options=(--order shuffle --dup-every 50) ;;
  esac
  log="$work/$kind.LOG"
  list="$work/$kind.LST"
  "$bin/loggen" --layout plain --count 8191 --reply-every 3 --seed 11 "${options[@]}" --out "$log"
  (cd "$work" && "$bin/tabulo" "-tm -I$kind.LOG -O$kind.LST")
  lines=$(($(wc -l <"$list") - 2))
  "$bin/threadix" "$list" "$work/t.txt" "$work/t.dat" "$work/"
  "$reference" "$list" "$work/r.txt" "$work/r.dat" "$work/"
  if cmp -s "$work/t.txt" "$work/r.txt" && cmp -s "$work/t.dat" "$work/r.dat"; then
    same="same bytes"
  else
    same="OUTPUTS DIFFER"
  fi
  bench_row "threadix $kind" "${lines}h" "$runs" \
    "'$bin/threadix' '$list' '$work/t.txt' '$work/t.dat' '$work/'" "cat '$list' >'$work/cat.txt'"
  bench_row "reference $kind" "${lines}h" "$runs" \
    "'$reference' '$list' '$work/r.txt' '$work/r.dat' '$work/'" "cat '$list' >'$work/cat.txt'"
  echo "  reference and threadix: $same"
done
