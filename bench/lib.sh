# Shared measuring helpers for the benchmark scripts under bench/ (source this file).
#
#   bench_median_seconds RUNS CMD...   median wall time of RUNS runs, in seconds
#   bench_peak_kib CMD...              peak resident memory of one run, in KiB
#   bench_row TOOL SIZE RUNS 'TOOL COMMAND' 'BASELINE COMMAND'
#       prints one table row: tool, input size, tool's median, baseline's median, ratio,
#       tool's peak memory. Commands are strings run by bash -c, so they may redirect.
#   bench_setup_cmd 'COMMAND'          run before every timed run of the next bench_row
#       (e.g. restoring the log that an ageing run rewrote); not timed.
#
# When BENCH_ROWS_FILE is set, every row is appended to that file too, so bench/run_all.sh
# can print one table of every benchmark at the end.

BENCH_SETUP=""

# bench_require PROGRAM...: stops the benchmark when a program has not been built.
bench_require() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
  done
}

# bench_make_workdir: sets $work to a fresh temporary folder, removed when the script ends.
bench_make_workdir() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}

bench_now_ns() { date +%s%N; }

bench_median_seconds() {
  local runs=$1
  shift
  local times=() i start end
  for ((i = 0; i < runs; i++)); do
    [ -n "$BENCH_SETUP" ] && bash -c "$BENCH_SETUP"
    start=$(bench_now_ns)
    bash -c "$*" >/dev/null 2>&1
    end=$(bench_now_ns)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1e9 }'
}

bench_peak_kib() {
  [ -n "$BENCH_SETUP" ] && bash -c "$BENCH_SETUP"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' bash -c "exec $*" 2>&1 >/dev/null | tail -n 1
  else
    echo "-"
  fi
}

bench_setup_cmd() { BENCH_SETUP=$1; }

bench_header() {
  printf '%-28s %10s %10s %10s %7s %10s\n' "tool" "input" "tool s" "base s" "ratio" "peak KiB"
}

# bench_print_row TOOL SIZE TOOL_SECONDS BASE_SECONDS PEAK: one row of figures measured already.
bench_print_row() {
  local row
  row=$(printf '%-28s %10s %10s %10s %7s %10s' "$1" "$2" "$3" "$4" \
    "$(awk -v t="$3" -v b="$4" 'BEGIN { if (b > 0) printf "%.2f", t / b; else print "-" }')" "$5")
  echo "$row"
  if [ -n "${BENCH_ROWS_FILE:-}" ]; then echo "$row" >>"$BENCH_ROWS_FILE"; fi
}

bench_row() {
  local tool=$1 size=$2 runs=$3 command=$4 baseline=$5
  local t b peak
  t=$(bench_median_seconds "$runs" "$command")
  local setup=$BENCH_SETUP
  BENCH_SETUP=""
  b=$(bench_median_seconds "$runs" "$baseline")
  BENCH_SETUP=$setup
  peak=$(bench_peak_kib "$command")
  bench_print_row "$tool" "$size" "$t" "$b" "$peak"
  BENCH_SETUP=""
}
