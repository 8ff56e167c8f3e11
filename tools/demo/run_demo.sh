#!/usr/bin/env bash
# Walks one freshly generated message log down the whole road of the suite: age it, list its
# headers, thread them, mark a few threads as a user would, carry the marks over, copy the
# marked messages out and write the log without them. Each step prints the command it ran and
# a short view of what it wrote. The files stay Shift-JIS with CR LF; only the views are
# converted for the terminal.
#
#   tools/demo/run_demo.sh [BIN_DIR [DEMO_DIR]]
#
# BIN_DIR holds the built programs (default build/release/bin), DEMO_DIR is the work
# directory, emptied and recreated on every run (default build/demo).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=$(cd "${1:-$repo/build/release/bin}" && pwd)
demo=${2:-$repo/build/demo}

for program in loggen logfold ageoff tabulo threadix markmove mescopy; do
  if [[ ! -x $bin/$program ]]; then
    echo "run_demo.sh: $bin/$program is missing; build the suite first (make demo does)" >&2
    exit 1
  fi
done
command -v iconv >/dev/null || {
  echo "run_demo.sh: iconv is needed to show Shift-JIS text (Debian: package libc-bin)" >&2
  exit 1
}
case $demo in
  "" | / | "$repo" | "$HOME")
    echo "run_demo.sh: refusing to use $demo as the work directory" >&2
    exit 1
    ;;
esac

rm -rf -- "$demo"
mkdir -p -- "$demo"
cd -- "$demo"
demo=$(pwd)
export PATH="$bin:$PATH"

# Shift-JIS bytes with CR LF in, UTF-8 lines out: CR dropped, backspace shown as ^H and
# escape as ^[, so the terminator lines and passage marks are visible.
to_terminal() {
  LC_ALL=C sed -e 's/\r$//' -e 's/\x08/^H/g' -e 's/\x1b/^[/g' | iconv -c -f CP932 -t UTF-8
}

# show FILE [LINES]: the first LINES lines of FILE (all of them when LINES is 0).
show() {
  local file=$1 lines=${2:-20} total
  total=$(LC_ALL=C wc -l <"$file")
  if [[ $lines -eq 0 || $total -le $lines ]]; then
    to_terminal <"$file" | sed 's/^/    /'
  else
    head -n "$lines" -- "$file" | to_terminal | sed 's/^/    /'
    echo "    ... ($((total - lines)) more lines)"
  fi
}

step() {
  echo
  echo "== $*"
}

# print_command COMMAND...: the command as a user would type it, single quotes where needed.
print_command() {
  local word line='$'
  for word in "$@"; do
    if [[ $word =~ ^[A-Za-z0-9_./=:-]+$ ]]; then
      line+=" $word"
    else
      line+=" '$word'"
    fi
  done
  printf '%s\n' "$line"
}

# run COMMAND...: prints the command, runs it, shows what it printed.
run() {
  local out status
  print_command "$@"
  set +e
  out=$("$@" 2>&1)
  status=$?
  set -e
  if [[ -n $out ]]; then
    printf '%s\n' "$out" | to_terminal | sed 's/^/    /'
  fi
  if [[ $status -ne 0 ]]; then
    echo "run_demo.sh: $1 ended with status $status" >&2
    exit 1
  fi
}

size_of() { LC_ALL=C wc -c <"$1" | tr -d ' '; }

# The header lines of a plain-layout log or message file: a "/" at column 3 or 5 after digits.
headers_of() {
  LC_ALL=C grep -a -E '^([0-9]{3}/[0-9]{3} |[0-9]{5}/[0-9]{5} )' -- "$1" | to_terminal |
    sed 's/^/    /'
}

step "0. A captured log: 30 messages over the last 60 days, replies, a login banner, host prompts"
run loggen --layout plain --count 30 --reply-every 2 --banner --markers --passage-every 7 \
  --oldest-days 60 --newest-days 0 --seed 5 --out MES00.LOG
show MES00.LOG 16
echo "  The summary before (first and last message, messages, bytes):"
run logfold MES00.LOG

step "1. Ageing: messages more than 30 days old move to the archive"
cp MES00.LOG MES01.LOG
run ageoff MES00.LOG MES00.ALL d30
run logfold MES00.LOG
run logfold MES00.ALL
echo "  ageoff saved the marked passages (ESC &6A ... ESC &6@) beside the archive:"
for passage in *.NPB; do
  printf '    %s: %s\n' "$passage" "$(to_terminal <"$passage" | tr '\n' ' ')"
done
echo "  The same on a copy with logfold (T31: 31 days or older, which is ageoff's d30):"
run logfold MES01.LOG MES01.ALL T31
run logfold MES01.LOG

step "2. The header list of the aged log (type m: one line per message, its byte offset first)"
run tabulo "-tm -IMES00.LOG -OMES00.LST"
show MES00.LST 0

step "3. The thread list and its data file (start, end, list line, level)"
mkdir work
run threadix MES00.LST MES00.THR MES00.DAT work/
show MES00.THR 0
echo "  MES00.DAT:"
show MES00.DAT 6

# The user marks two lines: the first thread start that has replies, and the list's last line.
# Line k of the data file belongs to line k of the thread list; column 24 on is the level.
subtree_line=$(LC_ALL=C awk 'NR > 1 { level = substr($0, 25, 3) + 0
  if (previous_root && level > 0) { print previous_root; exit }
  previous_root = (level == 0) ? NR : 0 }' MES00.DAT)
last_line=$(LC_ALL=C wc -l <MES00.THR)
if [[ -z $subtree_line ]]; then
  echo "run_demo.sh: the generated log has no thread with replies" >&2
  exit 1
fi

step "4. The user marks thread-list lines $subtree_line and $last_line with C in column 0, as in an editor"
mark_program="NR == $subtree_line || NR == $last_line { \$0 = \"C\" substr(\$0, 2) } { print }"
echo "\$ LC_ALL=C awk '$mark_program' MES00.THR > MES00.THR.new && mv MES00.THR.new MES00.THR"
LC_ALL=C awk "$mark_program" MES00.THR >MES00.THR.new
mv MES00.THR.new MES00.THR
show MES00.THR 0

step "5. Acting on the marks"
echo "  markmove carries the marks into column 8 of the header list:"
run markmove -M MES00.THR MES00.DAT MES00.LST MES00.LST
LC_ALL=C grep -a -E '^[0-9]{8}C' MES00.LST | to_terminal | sed 's/^/    /'
echo "  mescopy -CT copies the two marked messages into NEW.MES:"
run mescopy -CT MES00.THR MES00.LOG NEW.MES MES00.DAT
show NEW.MES 14
echo "  mescopy -CC copies them with their whole reply subtrees into TREE.MES; its headers:"
run mescopy -CC MES00.THR MES00.LOG TREE.MES MES00.DAT
headers_of TREE.MES
echo "  To write the log without them, the user turns the C marks of the header list into D"
echo "  (mescopy takes the capital action letter as the mark):"
printf '%s\n' "\$ LC_ALL=C sed 's/^\([0-9]\{8\}\)C/\1D/' MES00.LST > MES00.DEL"
LC_ALL=C sed 's/^\([0-9]\{8\}\)C/\1D/' MES00.LST >MES00.DEL
run mescopy -DN MES00.DEL MES00.LOG REST.LOG
echo "  REST.LOG $(size_of REST.LOG) bytes + NEW.MES $(size_of NEW.MES) bytes" \
  "= MES00.LOG $(size_of MES00.LOG) bytes"

step "6. The summaries after"
run logfold MES00.LOG
run logfold REST.LOG
run logfold NEW.MES

echo
echo "The files are in $demo:"
echo "  MES00.LOG  the aged log         MES00.ALL  its archive     *.NPB  saved passages"
echo "  MES01.LOG  aged by logfold      MES01.ALL  its archive"
echo "  MES00.LST  header list (marked) MES00.DEL  the same with D marks"
echo "  MES00.THR  thread list (marked) MES00.DAT  its data file"
echo "  NEW.MES    the marked messages  TREE.MES   with their replies"
echo "  REST.LOG   the log without the marked messages"
echo "All of them are Shift-JIS text with CR LF line ends; view one with"
echo "  iconv -f CP932 -t UTF-8 $demo/MES00.THR"
