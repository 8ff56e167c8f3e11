#!/usr/bin/env bash
# Each job beside the least work it needs: the tool and a reference program (or cp) as a pair
# in one run, A B A B ..., with the median of each and the median of the pair ratios. The
# reference programs are built from ../shared/bench-limit (or $BENCH_LIMIT_DIR) into
# BUILD/bench; when that folder is not there, their rows say "no reference" and show the
# tool's time alone.
#
# The inputs are generated once per run: an H-layout log and a plain-layout log of SIZE_MB
# MiB, dated evenly over the last 60 days, with host marker lines. A command that rewrites
# its log (the agers) gets a fresh copy of it before every timed run, and so does its
# reference; the copy, the removal of the archive and the flush of the copy to the disk are
# not timed (pair_timer's setup commands), so the ratio is the tool's against the
# reference's own work.
#
#   bench/limit/run.sh [BUILD_DIR]     (default: build; SIZE_MB=200, RUNS=7 for 200 MB and
#                                       21 for small logs; LIMIT_THREADIX=no leaves out the
#                                       threadix row, whose input does not grow with SIZE_MB;
#                                       LIMIT_COPY_INSIDE=1 times the agers' copy, see fresh)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
size_mb="${SIZE_MB:-200}"
if [ "${size_mb%.*}" -ge 50 ]; then runs="${RUNS:-7}"; else runs="${RUNS:-21}"; fi
bench_start "${1:-$root/build}" logfold ageoff tabulo mescopy threadix loggen
ref="$BENCH_REFERENCES"

mkdir -p "$work/tool" "$work/ref"
# logfold takes its items from the command line only; no configuration file of the user's.
export LOGFOLD_CFG="$work/none.CFG"

hlog="$work/H.LOG"
plog="$work/P.LOG"
"$bin/loggen" --layout h --target-mb "$size_mb" --seed 3 --markers --out "$hlog"
"$bin/loggen" --layout plain --target-mb "$size_mb" --seed 3 --reply-every 4 --markers --out "$plog"
hsize=$(stat -c %s "$hlog")
psize=$(stat -c %s "$plog")
cat "$hlog" "$plog" >/dev/null
hcount=$("$bin/tabulo" "-th -I$hlog -O$work/H.LST" >/dev/null && echo $(($(wc -l <"$work/H.LST") - 2)))
half=$((hcount / 2))
# ageoff d30 counts back from today; the reference takes the day itself.
day30=$(date -d '30 days ago' +%y/%m/%d)
echo "H log: $hsize bytes, $hcount messages; plain log: $psize bytes; day limit $day30; $runs pairs a row"

# limit_row NAME SIZE SETUP_TOOL TOOL SETUP_REF REF: one row, or "no reference" without one.
limit_row() {
  local name=$1 size=$2
  if [ -z "$ref" ] && [[ "$6" == *ref_* ]]; then
    local t
    bench_setup_cmd "$3"
    t=$(bench_median_seconds "$runs" "$4")
    bench_setup_cmd ""
    printf '%-34s %10s %9s %9s %7s %9s\n' "$name" "$size" "$t" "-" "-" "no reference" |
      tee -a "${BENCH_ROWS_FILE:-/dev/null}"
    return
  fi
  if [ "${LIMIT_COPY_INSIDE:-0}" = 1 ] && [ -n "$3" ]; then
    bench_row "$name +cp" "$size" "$runs" "$3 && exec $4" "$5 && exec $6"
  else
    bench_setup_cmd "$3"
    bench_setup_base_cmd "$5"
    bench_row "$name" "$size" "$runs" "$4" "$6"
  fi
  limit_system_note
}

# The median system seconds of the last pair: the kernel's share of the gap.
limit_system_note() {
  echo "  system time: tool $(printf '%.4f' "$PAIR_SYS_A") s, baseline $(printf '%.4f' "$PAIR_SYS_B") s"
}

# fresh SOURCE DIR: the setup of an ageing run: a new copy of the log in DIR, no archive, and
# the copy on the disk, so no write-back of it is left for the timed run.
# With LIMIT_COPY_INSIDE=1 the copy is made inside the timed command of both sides instead
# (no flush), as `sh -c 'cp ... && exec tool ...'` would: the same time added to both sides
# pulls the ageing rows' ratios towards 1.
fresh() {
  if [ "${LIMIT_COPY_INSIDE:-0}" = 1 ]; then
    echo "cp '$1' '$2/MES.LOG' && rm -f '$2/MES.ALL' '$2/MES.LOG.REFTMP'"
  else
    echo "cp '$1' '$2/MES.LOG' && rm -f '$2/MES.ALL' '$2/MES.LOG.REFTMP' && sync '$2/MES.LOG'"
  fi
}

bench_header
limit_row "logfold LOG (summary, H)" "$hsize" "" \
  "'$bin/logfold' '$hlog'" "" "'$ref/ref_list' count h '$hlog'"
limit_row "logfold C<half> (H)" "$hsize" "$(fresh "$hlog" "$work/tool")" \
  "'$bin/logfold' '$work/tool/MES.LOG' '$work/tool/MES.ALL' C$half" \
  "$(fresh "$hlog" "$work/ref")" "'$ref/ref_age' h '$work/ref/MES.LOG' '$work/ref/MES.ALL' C$half"
limit_row "ageoff H d30 2000000000" "$hsize" "$(fresh "$hlog" "$work/tool")" \
  "'$bin/ageoff' '$work/tool/MES.LOG' '$work/tool/MES.ALL' H d30 2000000000" \
  "$(fresh "$hlog" "$work/ref")" "'$ref/ref_age' h '$work/ref/MES.LOG' '$work/ref/MES.ALL' D$day30"
limit_row "ageoff d30 2000000000 (plain)" "$psize" "$(fresh "$plog" "$work/tool")" \
  "'$bin/ageoff' '$work/tool/MES.LOG' '$work/tool/MES.ALL' d30 2000000000" \
  "$(fresh "$plog" "$work/ref")" "'$ref/ref_age' plain '$work/ref/MES.LOG' '$work/ref/MES.ALL' D$day30"
limit_row "tabulo -th" "$hsize" "" \
  "'$bin/tabulo' '-th -I$hlog -O$work/tool/H.LST'" "" "'$ref/ref_list' h '$hlog' '$work/ref/H.LST'"
limit_row "tabulo -tm -C2000000000" "$psize" "" \
  "'$bin/tabulo' '-tm -C2000000000 -I$plog -O$work/tool/P.LST'" "" \
  "'$ref/ref_list' m '$plog' '$work/ref/P.LST'"

# mescopy -DN: 1000 messages of tabulo's own header list marked D (column 8), evenly spread.
"$bin/tabulo" "-tm -C2000000000 -I$plog -O$work/P.LST"
messages=$(($(wc -l <"$work/P.LST") - 2))
# The mark goes right after the offset, whose digits grow past 8 beyond 99,999,999 bytes.
awk -v every=$((messages / 1000 > 0 ? messages / 1000 : 1)) '
  NR > 1 && (NR - 1) % every == 0 && n < 1000 && match($0, /^[0-9]+ /) {
    $0 = substr($0, 1, RLENGTH - 1) "D" substr($0, RLENGTH + 1); n++ }
  { print }' "$work/P.LST" >"$work/P.D"
marked=$(grep -c '^[0-9]\{8,\}D' "$work/P.D" || true)
bench_setup_cmd "rm -f '$work/tool/NEW.LOG'"
bench_setup_base_cmd "rm -f '$work/ref/COPY.LOG'"
bench_row "mescopy -DN ($marked left out) vs cp" "$psize" "$runs" \
  "'$bin/mescopy' -DN '$work/P.D' '$plog' '$work/tool/NEW.LOG'" "cp '$plog' '$work/ref/COPY.LOG'"
limit_system_note

if [ "${LIMIT_THREADIX:-yes}" != no ]; then
  # threadix: 8191 shuffled headers, every 50th captured again (repeated numbers). Absolute
  # time; the aim is below 50 ms. The baseline is cat of the same list.
  "$bin/loggen" --layout plain --count 8191 --reply-every 3 --seed 11 --order shuffle \
    --dup-every 50 --out "$work/T.LOG"
  (cd "$work" && "$bin/tabulo" "-tm -IT.LOG -OT.LST")
  lines=$(($(wc -l <"$work/T.LST") - 2))
  bench_row "threadix repeated (aim < 0.050 s)" "${lines}h" "$((runs < 11 ? 11 : runs))" \
    "'$bin/threadix' '$work/T.LST' '$work/tool/T.THR' '$work/tool/T.DAT' '$work/tool/'" \
    "cat '$work/T.LST'"
fi
