#!/usr/bin/env bash
# Output-corpus comparison of two builds: every tool, on a corpus of generated logs of every
# layout, line end and option, run once with each build's programs; every output byte is
# compared (the files left in the run's folder, whatever their kind, with their names and
# modes, standard output, standard error and the exit status). Prints the number of runs
# compared and every difference; exits 1 when there is one, 2 for a bad command line.
#
#   tools/corpus/compare.sh BEFORE_BUILD AFTER_BUILD     (folders holding bin/)
#
# KEEP=1 keeps the work folder (corpus and differing results) and prints its path; it is kept
# anyway when there are differences. CORPUS_BUILD names the build whose loggen, tabulo and
# threadix make the corpus and the lists given to threadix, mescopy and markmove (default:
# BEFORE_BUILD), so both builds get the same inputs.
set -uo pipefail
# The whole script is one brace group, read before it runs: editing the file during a run
# cannot change the run.
{

if [ $# -ne 2 ] || [ ! -d "$1/bin" ] || [ ! -d "$2/bin" ]; then
  echo "usage: $0 BEFORE_BUILD AFTER_BUILD   (each a build folder with bin/)" >&2
  exit 2
fi
before="$(cd "$1/bin" && pwd)"
after="$(cd "$2/bin" && pwd)"
maker="$(cd "${CORPUS_BUILD:-$1}/bin" && pwd)"
for program in logfold ageoff tabulo threadix mescopy markmove; do
  for side in "$before" "$after"; do
    [ -x "$side/$program" ] || { echo "missing $side/$program" >&2; exit 2; }
  done
done
[ -x "$maker/loggen" ] || { echo "missing $maker/loggen" >&2; exit 2; }

work="$(mktemp -d)"
corpus="$work/corpus"
run="$work/run"          # every run, of either build, happens in this same folder
results="$work/results"
mkdir -p "$corpus" "$results" "$work/home"
today=$(TZ=UTC date +%F)
day20=$(TZ=UTC date -d "$today - 20 days" +%y/%m/%d)
runs=0
differences=0
declare -A statuses=()   # exit statuses of the before build's runs, counted
started=$(date +%s)

# ---------------------------------------------------------------------------------------
# The corpus
# ---------------------------------------------------------------------------------------

# gen NAME LOGGEN-OPTIONS...: a log and its manifest in the corpus.
gen() {
  local name=$1
  shift
  "$maker/loggen" --today "$today" --seed 5 "$@" --out "$corpus/$name.LOG" \
    --index "$corpus/$name.IDX" || { echo "loggen failed for $name: $*" >&2; exit 2; }
}

# mixed NAME SOURCE: SOURCE's lines with CR LF, LF and CR endings in turn.
mixed() {
  perl -e 'local $/ = "\r\n"; my $n = 0;
    while (<>) { if (s/\r\n\z//) { $n++; print $_, ($n % 3 == 1 ? "\n" : $n % 3 == 2 ? "\r" : "\r\n") } else { print } }' \
    "$corpus/$2.LOG" >"$corpus/$1.LOG"
  cp "$corpus/$2.IDX" "$corpus/$1.IDX"
}

declare -A extras=(
  [plain]="--count 240 --passage-every 7 --plain-form2-every 5"
  [h]="--count 240"
  [m]="--count 90 --mark-every 9 --no-year-every 11"
  [compact]="--count 240 --no-year-every 13"
)
logs=()
for layout in plain h m compact; do
  # shellcheck disable=SC2086
  for eol in crlf lf cr; do
    gen "${layout}_$eol" --layout "$layout" --reply-every 3 --markers --long-line-every 13 \
      --eol "$eol" ${extras[$layout]}
    logs+=("${layout}_$eol")
  done
  if command -v perl >/dev/null; then
    mixed "${layout}_mixed" "${layout}_crlf"
    logs+=("${layout}_mixed")
  fi
  # shellcheck disable=SC2086
  gen "${layout}_shuffled" --layout "$layout" --reply-every 3 --order shuffle --dup-every 7 \
    --gap-every 11 ${extras[$layout]}
  # shellcheck disable=SC2086
  gen "${layout}_framed" --layout "$layout" --reply-every 4 --banner --closing-prompt --eof-mark \
    --markers ${extras[$layout]}
  # shellcheck disable=SC2086
  gen "${layout}_desc" --layout "$layout" --reply-every 2 --no-final-eol --dates-desc ${extras[$layout]}
  logs+=("${layout}_shuffled" "${layout}_framed" "${layout}_desc")
done
gen plain_five --layout plain --first 99800 --count 400 --reply-every 3 --passage-every 5
gen plain_bare --layout plain --count 120 --no-terminators --body-lines 0
gen h_wrapped --layout h --count 1500 --reply-every 3 --markers --body-lines 1
: >"$corpus/empty.LOG"
: >"$corpus/empty.IDX"
logs+=(plain_five plain_bare h_wrapped empty)

layout_of() {
  case $1 in
    plain*) echo plain ;; h_*) echo h ;; m_*) echo m ;; compact*) echo compact ;; *) echo plain ;;
  esac
}

# The lists that threadix, mescopy and markmove read, made once by the corpus build: the
# header list (tabulo -tm for plain logs, -th for H logs), the thread list and data file, and
# marked copies of both (a header list's mark follows the offset digits, a thread list's is in
# column 0).
lists=()
for log in "${logs[@]}"; do
  case $(layout_of "$log") in plain) type=m ;; h) type=h ;; *) continue ;; esac
  [ "$log" = empty ] && continue
  (cd "$corpus" && "$maker/tabulo" "-t$type -C2000000000 -I$log.LOG -O$log.LST" >/dev/null 2>&1)
  (cd "$corpus" && "$maker/threadix" "$log.LST" "$log.THR" "$log.THD" ./ >/dev/null 2>&1)
  if [ ! -s "$corpus/$log.LST" ] || [ ! -s "$corpus/$log.THR" ]; then continue; fi
  awk 'NR > 1 && NR % 7 == 3 && match($0, /^[0-9]+ /) { $0 = substr($0, 1, RLENGTH - 1) "C" substr($0, RLENGTH + 1) }
       NR > 1 && NR % 7 == 5 && match($0, /^[0-9]+ /) { $0 = substr($0, 1, RLENGTH - 1) "D" substr($0, RLENGTH + 1) }
       { print }' "$corpus/$log.LST" >"$corpus/$log.LSTM"
  awk 'NR > 1 && NR % 5 == 2 && substr($0, 1, 1) == " " { $0 = "C" substr($0, 2) }
       NR > 1 && NR % 5 == 4 && substr($0, 1, 1) == " " { $0 = "D" substr($0, 2) }
       { print }' "$corpus/$log.THR" >"$corpus/$log.THRM"
  lists+=("$log")
done
echo "corpus: ${#logs[@]} logs, ${#lists[@]} header and thread lists (today $today)"

# ---------------------------------------------------------------------------------------
# Running and comparing
# ---------------------------------------------------------------------------------------

# stage ENTRY...: copies corpus files into the run folder. ENTRY is FILE (same name), FILE:NAME,
# or +DIR (an empty folder).
stage() {
  local entry
  for entry in "$@"; do
    case $entry in
      +*) mkdir -p "$run/${entry#+}" ;;
      *:*) cp "$corpus/${entry%%:*}" "$run/${entry#*:}" ;;
      *) cp "$corpus/$entry" "$run/$entry" ;;
    esac
  done
}

# run_side SIDE BIN TOOL ARGS...: one run in a fresh run folder with a clean environment; the
# results (files, listing with modes, stdout, stderr, status) go to $results/SIDE.
run_side() {
  local side=$1 bin=$2 tool=$3
  shift 3
  rm -rf "$run" "${results:?}/${side:?}"
  mkdir -p "$run"
  stage "${inputs[@]}"
  mkdir -p "$results/$side"
  (cd "$run" && env -i PATH=/usr/bin:/bin HOME="$work/home" LC_ALL=C TZ=UTC \
    LOGFOLD_CFG="$run/logfold.CFG" timeout 60 bash -c 'exec -a "$0" "$@"' "$tool" "$bin/$tool" "$@" \
    </dev/null >"$results/$side/stdout" 2>"$results/$side/stderr")
  echo $? >"$results/$side/status"
  (cd "$run" && find . -mindepth 1 -printf '%P %y %m %s\n' | LC_ALL=C sort) >"$results/$side/listing"
  mv "$run" "$results/$side/files"
}

# show_difference FILE_BEFORE FILE_AFTER: the first differing byte and a few lines of each.
show_difference() {
  cmp "$1" "$2" 2>&1 | head -n 1 | sed "s|$results/||g; s/^/      /"
  if [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -lt 4000 ] && [ "$(stat -c %s "$2" 2>/dev/null || echo 0)" -lt 4000 ]; then
    diff <(od -c "$1" | head -n 8) <(od -c "$2" | head -n 8) | head -n 12 | sed 's/^/      /'
  fi
}

# case NAME TOOL ARGS... (inputs in the array "inputs"): runs both builds and compares.
compare_case() {
  local name=$1 tool=$2
  shift 2
  runs=$((runs + 1))
  run_side before "$before" "$tool" "$@"
  run_side after "$after" "$tool" "$@"
  local status
  status=$(<"$results/before/status")
  statuses[$tool $status]=$((${statuses[$tool $status]:-0} + 1))
  local report
  report=$(diff -rq "$results/before" "$results/after" 2>&1)
  if [ -n "$report" ]; then
    differences=$((differences + 1))
    echo "DIFFERENT: $name: $tool $*"
    while IFS= read -r line; do
      echo "    ${line//$results\//}"
      if [[ "$line" =~ ^Files\ (.*)\ and\ (.*)\ differ$ ]]; then
        show_difference "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      fi
    done <<<"$report"
    mkdir -p "$work/differences/$runs"
    mv "$results/before" "$results/after" "$work/differences/$runs/"
    echo "$name: $tool $*" >"$work/differences/$runs/command"
  fi
}

# ---------------------------------------------------------------------------------------
# The runs
# ---------------------------------------------------------------------------------------

for log in "${logs[@]}"; do
  layout=$(layout_of "$log")
  # logfold: summary, aging by each item and their mix, dropping, newest first, an archive
  # that holds something already, dry runs and reports, the sort.
  inputs=("$log.LOG:MES.LOG")
  compare_case "$log summary" logfold MES.LOG
  for items in C100 S20K S1.5K T31 N120 "S30K C150 T45" "C100 D" "C100 B" C0 T1; do
    # shellcheck disable=SC2086
    compare_case "$log aging $items" logfold MES.LOG MES.ALL $items
  done
  compare_case "$log aging --dry-run" logfold --dry-run MES.LOG MES.ALL C100
  compare_case "$log aging --verbose" logfold --verbose MES.LOG MES.ALL S20K T31
  inputs=("$log.LOG:MES.LOG" "plain_crlf.LOG:MES.ALL")
  compare_case "$log aging onto an archive" logfold MES.LOG MES.ALL C50
  inputs=("$log.LOG:MES.LOG")
  compare_case "$log sort" logfold MES.LOG -S
  compare_case "$log sort --verbose" logfold --verbose MES.LOG -S
  compare_case "$log sort --dry-run" logfold --dry-run MES.LOG -S

  # ageoff: the log's own layout option and, once, a wrong one; days, counts, a given day.
  case $layout in h) option=H; wrong="" ;; m) option=M; wrong=H ;; *) option=""; wrong=M ;; esac
  for opts in "" "d30 2000000000" "d0 100" "D$day20 50" "0" "d60 2000000000" "d10 5"; do
    # shellcheck disable=SC2086
    compare_case "$log ageoff $option $opts" ageoff MES.LOG MES.ALL $option $opts
  done
  # shellcheck disable=SC2086
  compare_case "$log ageoff --dry-run" ageoff --dry-run MES.LOG MES.ALL $option d30 100
  # shellcheck disable=SC2086
  compare_case "$log ageoff --verbose" ageoff --verbose MES.LOG MES.ALL $option d30 100
  # shellcheck disable=SC2086
  compare_case "$log ageoff wrong layout" ageoff MES.LOG MES.ALL $wrong d30 100

  # tabulo: both list types with their options, terminators, a reply template, scrambling.
  offset=$(awk 'NR == 3 { print $2 }' "$corpus/$log.IDX")
  offset=${offset:-0}
  compare_case "$log tabulo -tm" tabulo "-tm -C2000000000 -IMES.LOG -OMES.LST"
  compare_case "$log tabulo -tm -S -C -P" tabulo "-tm -S50 -C30 -P100 -IMES.LOG -OMES.LST"
  compare_case "$log tabulo -tm default" tabulo "-tm -IMES.LOG -OMES.LST"
  compare_case "$log tabulo -th" tabulo "-th -IMES.LOG -OMES.LST"
  compare_case "$log tabulo -th -S -E" tabulo "-th -S20 -E80 -IMES.LOG -OMES.LST"
  compare_case "$log tabulo -td" tabulo "-td -IMES.LOG -OOUT.LOG"
  compare_case "$log tabulo -ta" tabulo "-ta -IMES.LOG -OOUT.LOG"
  compare_case "$log tabulo -ti62" tabulo "-ti62 -F$offset -IMES.LOG -OREPLY.TXT"
  compare_case "$log tabulo -ti" tabulo "-ti -F$offset -IMES.LOG -OREPLY.TXT"
  compare_case "$log tabulo -tp twice" tabulo "-tp -U77 -IMES.LOG -OX.LOG" "-tp -U77 -IX.LOG -OY.LOG"
done

for list in "${lists[@]}"; do
  base=("$list.LOG:MES.LOG" "$list.LST:MES.LST")
  inputs=("${base[@]}")
  compare_case "$list threadix" threadix MES.LST MES.THR MES.THD ./
  compare_case "$list threadix -S" threadix -S MES.LST MES.THR MES.THD ./
  inputs=("${base[@]}" +tmp)
  compare_case "$list threadix thread 7" threadix MES.LST MES.THR MES.THD tmp/ 7
  compare_case "$list threadix -M thread 9" threadix -M MES.LST MES.THR MES.THD tmp/ 9
  compare_case "$list threadix -SM thread 9" threadix -SM MES.LST MES.THR MES.THD tmp/ 9

  inputs=("$list.LOG:MES.LOG" "$list.LSTM:MES.LST")
  compare_case "$list mescopy -CN" mescopy -CN MES.LST MES.LOG NEW.LOG
  compare_case "$list mescopy -DN" mescopy -DN MES.LST MES.LOG NEW.LOG
  compare_case "$list mescopy -DN stdout" mescopy -DN MES.LST MES.LOG
  compare_case "$list mescopy -CN stdout" mescopy -CN MES.LST MES.LOG
  inputs=("$list.LOG:MES.LOG" "$list.LSTM:MES.LST" "plain_bare.LOG:NEW.LOG")
  compare_case "$list mescopy -CN appending" mescopy -CN MES.LST MES.LOG NEW.LOG
  compare_case "$list mescopy -DN replacing" mescopy -DN MES.LST MES.LOG NEW.LOG
  inputs=("$list.LOG:MES.LOG" "$list.THRM:MES.THR" "$list.THD:MES.THD")
  for how in -CT -CC -DT -DC; do
    compare_case "$list mescopy $how" mescopy "$how" MES.THR MES.LOG NEW.LOG MES.THD
  done

  inputs=("$list.THRM:MARKED.THR" "$list.THD:MES.THD" "$list.LST:MES.LST" "$list.THR:MES.THR")
  compare_case "$list markmove -M" markmove -M MARKED.THR MES.THD MES.LST OUT.LST
  compare_case "$list markmove -M stdout" markmove -M MARKED.THR MES.THD MES.LST
  compare_case "$list markmove -R" markmove -R MARKED.THR MES.THD MES.THR OUT.THR
done

# A few refusals: missing files, a directory listing, the configuration entry.
inputs=("plain_crlf.LOG:MES.LOG" +sub)
compare_case "missing log" logfold NONE.LOG
compare_case "missing archive folder" logfold MES.LOG nowhere/MES.ALL C10
compare_case "directory listing" logfold . -L
compare_case "directory listing G" logfold . -LG
compare_case "directory listing SD" logfold . -LSD
compare_case "configuration entry written" logfold MES.LOG -W S100K C300
compare_case "configuration entry read" logfold MES.LOG -R
compare_case "ageoff missing log" ageoff NONE.LOG NONE.ALL
compare_case "mescopy missing list" mescopy -DN NONE.LST MES.LOG NEW.LOG
compare_case "threadix missing list" threadix NONE.LST A.THR A.THD ./
compare_case "markmove missing list" markmove -M NONE.THR NONE.THD NONE.LST

for key in $(printf '%s\n' "${!statuses[@]}" | tr ' ' '=' | LC_ALL=C sort); do
  printf '  %-14s runs ending with status %s: %s\n' "${key%=*}" "${key#*=}" "${statuses[${key/=/ }]}"
done
echo "runs compared: $runs (each with both builds), differences: $differences, $(($(date +%s) - started)) s"
if [ "$differences" -gt 0 ] || [ "${KEEP:-0}" = 1 ]; then
  echo "work folder kept: $work"
else
  rm -rf "$work"
fi
[ "$differences" -eq 0 ] && exit 0
exit 1
}
