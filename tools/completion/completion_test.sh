#!/bin/bash
# Sources the bash completion of the suite and checks what it offers for a table of command
# lines, in a folder of files with the usual names. Argument: the completion file.
set -u
completion=$1
source "$completion" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The long options come from the program's --help: a stand-in logfold whose help names two more;
# the other programs are not on the PATH, so theirs are --help and --version.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "usage: logfold log\\r\\n  --dry-run  --verbose\\r\\n  --help\\r\\n  --version\\r\\n"\n' \
  >"$work/bin/logfold"
chmod +x "$work/bin/logfold"
PATH=$work/bin:/usr/bin:/bin
mkdir "$work/files"
cd "$work/files" || exit 1
mkdir FORUM1 FORUM2
touch MES00.LOG mes01.log MES00.ALL MES00.LST LIST.TXT MES00.THR MES00.THD MES00.DAT README \
  FORUM1/MES10.LOG

failures=0

# What the completion function of the command offers for the last of the words (as bash splits
# a command line: a quoted string is one word, with its opening quote), sorted, on one line.
offered() {
  local function
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  "$function" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

# expect WANTED WORD...: the words of a command line, the last one being completed ('' for a new
# word after a space).
expect() {
  local wanted=$1 got
  shift
  got=$(offered "$@")
  if [[ $got != "$wanted" ]]; then
    printf 'FAIL: %s\n  wanted: %s\n  got:    %s\n' "$*" "$wanted" "$got"
    failures=$((failures + 1))
  fi
}

expect 'FORUM1 FORUM2 MES00.LOG mes01.log' logfold ''
expect '-L -LD -LDS -LG -LGS -LS -R -RD -S -W -WD' logfold MES00.LOG '-'
expect '-L -LD -LDS -LG -LGS -LS' logfold MES00.LOG '-L'
expect 'FORUM1 FORUM2 MES00.ALL' logfold MES00.LOG ''
expect 'B C300 D N S100K T31' logfold MES00.LOG MES00.ALL ''
expect 'T31' logfold MES00.LOG '-W' T
expect '' logfold MES00.LOG '-R' ''
expect 'FORUM1/MES10.LOG' logfold FORUM1/
expect '--dry-run --help --verbose --version' logfold '--'
expect '--dry-run' logfold MES00.LOG MES00.ALL '--d'
expect 'B C300 D N S100K T31' logfold --dry-run MES00.LOG MES00.ALL ''
expect 'FORUM1 FORUM2 MES00.ALL' logfold MES00.LOG --verbose ''
expect 'FORUM1 FORUM2 MES00.LOG mes01.log' ageoff ''
expect 'FORUM1 FORUM2 MES00.ALL' ageoff MES00.LOG ''
expect '300 H M d30 d7' ageoff MES00.LOG MES00.ALL ''
expect '--help --version' ageoff MES00.LOG MES00.ALL '--'
expect 'FORUM1 FORUM2 MES00.ALL' ageoff --dry-run MES00.LOG ''
expect '300 H M d30 d7' ageoff --verbose MES00.LOG MES00.ALL ''
expect '--help --version' tabulo '--'
expect '-M -S -SM' threadix '-'
expect 'FORUM1 FORUM2 LIST.TXT MES00.LST' threadix ''
expect 'FORUM1 FORUM2 MES00.THR' threadix '-M' MES00.LST ''
expect 'FORUM1 FORUM2 MES00.DAT MES00.THD' threadix MES00.LST MES00.THR ''
expect 'FORUM1/ FORUM2/' threadix MES00.LST MES00.THR MES00.THD ''
expect '' threadix MES00.LST MES00.THR MES00.THD FORUM1/ ''
expect '-CC -CN -CT -DC -DN -DT' mescopy '-'
expect 'FORUM1 FORUM2 LIST.TXT MES00.LST' mescopy '-CN' ''
expect 'FORUM1 FORUM2 MES00.THR' mescopy '-cc' ''
expect 'MES00.ALL MES00.LOG' mescopy '-CT' MES00.THR M
expect 'FORUM1 FORUM2 MES00.DAT MES00.THD' mescopy '-CT' MES00.THR MES00.LOG SAVED.LOG ''
expect '' mescopy '-CN' MES00.LST MES00.LOG SAVED.LOG ''
expect '-M -R' markmove '-'
expect 'FORUM1 FORUM2 MES00.THR' markmove '-M' ''
expect 'FORUM1 FORUM2 MES00.DAT MES00.THD' markmove '-M' MES00.THR ''
expect 'MES00.LST MES00.THR' markmove '-M' MES00.THR MES00.THD M
expect '-ta -td -th -ti -tm -tp' tabulo '-t'
expect '-tm -IMES00.ALL -tm -IMES00.LOG' tabulo '"-tm -IM'
expect '-tm -IMES00.LOG -OMES00.LST' tabulo '"-tm -IMES00.LOG -OM'
expect '-tm -IMES00.LOG -OFORUM1/ -tm -IMES00.LOG -OFORUM2/' tabulo '"-tm -IMES00.LOG -OF'

if ((failures > 0)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
