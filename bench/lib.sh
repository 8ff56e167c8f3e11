# Shared measuring helpers for the benchmark scripts under bench/ (source this file).
#
# Every figure comes from bench/pair_timer (built by bench_prepare into BUILD/bench): two
# commands run in turn, A B A B ..., after one warm-up pair, and the ratio is taken pair by
# pair, so a drift of the shared machine's speed during the run moves both alike.
#
#   bench_start BUILD PROGRAM...        $build and $bin set, the programs checked, pair_timer
#                                       built, a fresh $work (every run.sh begins with it)
#   bench_prepare BUILD                 builds pair_timer (and, when ../shared/bench-limit or
#                                       $BENCH_LIMIT_DIR is there, the reference programs)
#   bench_median_seconds RUNS CMD...   median wall time of RUNS runs, in seconds
#   bench_row TOOL SIZE RUNS 'TOOL COMMAND' 'BASELINE COMMAND'
#       prints one table row: tool, input size, tool's median, baseline's median, the median of
#       the pair ratios, tool's peak memory. Commands are strings: a plain command is started
#       directly, one with shell syntax (>, &&, ...) through /bin/sh -c.
#   bench_setup_cmd 'COMMAND'          run (untimed) before every timed run of the tool in the
#                                       next bench_row (e.g. restoring the log that an ageing
#                                       run rewrote)
#   bench_setup_base_cmd 'COMMAND'     the same for the baseline of the next bench_row
#
# When BENCH_ROWS_FILE is set, every row is appended to that file too, so bench/run_all.sh
# can print one table of every benchmark at the end.

BENCH_SETUP=""
BENCH_SETUP_BASE=""
PAIR_TIMER=""

# bench_require PROGRAM...: stops the benchmark when a program has not been built.
bench_require() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
  done
}

# bench_start BUILD PROGRAM...: the start of every benchmark. Sets $build (BUILD as an absolute
# path) and $bin (its bin/, where the scripts call the programs: "$bin/loggen"); stops when
# one of the PROGRAMs is not in bin/; then prepares the pair timer (bench_prepare) and a fresh
# $work (bench_make_workdir).
bench_start() {
  build="$(cd "$1" && pwd)"
  bin="$build/bin"
  shift
  local program
  for program in "$@"; do
    bench_require "$bin/$program"
  done
  bench_prepare "$build"
  bench_make_workdir
}

# bench_make_workdir: sets $work to a fresh temporary folder, removed when the script ends.
bench_make_workdir() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}

# bench_build_if_stale OUTPUT COMPILER_COMMAND... SOURCE: compiles when OUTPUT is missing or
# older than SOURCE (the last argument).
bench_build_if_stale() {
  local output=$1 source=${*: -1}
  shift
  if [ ! -x "$output" ] || [ "$source" -nt "$output" ]; then
    "$@" -o "$output" || { echo "cannot build $output" >&2; exit 1; }
  fi
}

# bench_prepare BUILD: the pair timer in BUILD/bench; sets PAIR_TIMER, and BENCH_REFERENCES to
# the folder of the built reference programs (empty when their sources are not there).
bench_prepare() {
  local build=$1 root limit
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  mkdir -p "$build/bench"
  PAIR_TIMER="$build/bench/pair_timer"
  bench_build_if_stale "$PAIR_TIMER" "${CXX:-c++}" -O2 -std=c++20 "$root/bench/pair_timer.cpp"
  limit="${BENCH_LIMIT_DIR:-$root/../shared/bench-limit}"
  BENCH_REFERENCES=""
  if [ -f "$limit/ref_age.c" ] && [ -f "$limit/ref_list.c" ]; then
    bench_build_if_stale "$build/bench/ref_age" "${CC:-cc}" -O2 "$limit/ref_age.c"
    bench_build_if_stale "$build/bench/ref_list" "${CC:-cc}" -O2 "$limit/ref_list.c"
    BENCH_REFERENCES="$build/bench"
  fi
}

# bench_pair RUNS SETUP_A COMMAND_A SETUP_B COMMAND_B: sets PAIR_A, PAIR_B (medians, s),
# PAIR_RATIO (median of A/B pair by pair), PAIR_PEAK_A, PAIR_PEAK_B (KiB), PAIR_SYS_A,
# PAIR_SYS_B (median system seconds), PAIR_STATUS_A, PAIR_STATUS_B (last non-zero status).
bench_pair() {
  local runs=$1 setup_a=$2 command_a=$3 setup_b=$4 command_b=$5 line
  [ -n "$PAIR_TIMER" ] || { echo "bench_prepare was not called" >&2; exit 1; }
  line=$("$PAIR_TIMER" -n "$runs" --setup-a "$setup_a" --setup-b "$setup_b" -- "$command_a" ::: "$command_b")
  read -r PAIR_A PAIR_B PAIR_RATIO PAIR_PEAK_A PAIR_PEAK_B _ _ _ _ PAIR_SYS_A PAIR_SYS_B \
    PAIR_STATUS_A PAIR_STATUS_B <<<"$line"
  if [ "$PAIR_STATUS_A" != 0 ] || [ "$PAIR_STATUS_B" != 0 ]; then
    echo "  warning: exit status $PAIR_STATUS_A of: $command_a" >&2
    echo "           exit status $PAIR_STATUS_B of: $command_b" >&2
  fi
}

bench_median_seconds() {
  local runs=$1
  shift
  [ -n "$PAIR_TIMER" ] || { echo "bench_prepare was not called" >&2; exit 1; }
  local line
  line=$("$PAIR_TIMER" -n "$runs" --setup-a "$BENCH_SETUP" -- "$*")
  [ "$(awk '{ print $12 }' <<<"$line")" = 0 ] || echo "  warning: a run failed: $*" >&2
  awk '{ printf "%.4f", $1 }' <<<"$line"
}

bench_setup_cmd() { BENCH_SETUP=$1; }
bench_setup_base_cmd() { BENCH_SETUP_BASE=$1; }

bench_header() {
  printf '%-34s %10s %9s %9s %7s %9s\n' "tool" "input" "tool s" "base s" "ratio" "peak KiB"
}

# bench_print_row TOOL SIZE TOOL_SECONDS BASE_SECONDS RATIO PEAK: one row of figures measured
# already (RATIO "-" to take TOOL_SECONDS / BASE_SECONDS).
bench_print_row() {
  local row ratio=$5
  if [ "$ratio" = "-" ]; then
    ratio=$(awk -v t="$3" -v b="$4" 'BEGIN { if (b > 0) printf "%.2f", t / b; else print "-" }')
  else
    ratio=$(printf '%.2f' "$ratio")
  fi
  row=$(printf '%-34s %10s %9s %9s %7s %9s' "$1" "$2" "$3" "$4" "$ratio" "$6")
  echo "$row"
  if [ -n "${BENCH_ROWS_FILE:-}" ]; then echo "$row" >>"$BENCH_ROWS_FILE"; fi
}

bench_row() {
  local tool=$1 size=$2 runs=$3 command=$4 baseline=$5
  bench_pair "$runs" "$BENCH_SETUP" "$command" "$BENCH_SETUP_BASE" "$baseline"
  bench_print_row "$tool" "$size" "$(printf '%.4f' "$PAIR_A")" "$(printf '%.4f' "$PAIR_B")" \
    "$PAIR_RATIO" "$PAIR_PEAK_A"
  BENCH_SETUP=""
  BENCH_SETUP_BASE=""
}
