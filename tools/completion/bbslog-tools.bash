# bash completion for logfold, ageoff, threadix, mescopy, markmove and tabulo: their switches
# and options, and the file names each argument takes (logs *.LOG, archives *.ALL, header lists
# *.LST, thread lists *.THR, data files *.THD or *.DAT, extensions in either case).
#
# Installed once per command as share/bash-completion/completions/<command>, since
# bash-completion loads a completion by the command's name; or source this file.

# The long options of a program: the "--word"s of its --help (which it answers before it opens
# any file); --help and --version when it cannot be run.
_bbslog_long_options() {
  local program=$1 options=''
  if command -v -- "$program" >/dev/null 2>&1; then
    options=$("$program" --help 2>/dev/null | tr -d '\r' | grep -o -- '--[a-z][a-z-]*' | sort -u)
  fi
  printf "%s\n" "${options:-"--help --version"}"
}

# Adds the words that begin with the current word.
_bbslog_words() {
  local word
  while IFS= read -r word; do
    COMPREPLY+=("$word")
  done < <(compgen -W "$1" -- "$2")
}

# Adds the directories and the files whose names end in one of the extensions (ASCII case
# ignored) that begin with the current word.
_bbslog_files() {
  local cur=$1 name extension
  shift
  compopt -o filenames 2>/dev/null
  while IFS= read -r name; do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    for extension in "$@"; do
      if [[ ${name,,} == *."${extension,,}" ]]; then
        COMPREPLY+=("$name")
        break
      fi
    done
  done < <(compgen -f -- "$cur")
}

# Adds the directories, each with its trailing "/" (threadix puts its work folder verbatim in
# front of the work file names).
_bbslog_folders() {
  local IFS=$'\n'
  compopt -o nospace 2>/dev/null
  COMPREPLY+=($(compgen -d -S / -- "$1"))
}

# The words of the command line without its long options (--dry-run may come anywhere), in
# words, and the place of the current word among them, in position.
_bbslog_without_long_options() {
  local i
  words=()
  position=0
  for i in "${!COMP_WORDS[@]}"; do
    if ((i == COMP_CWORD)); then
      position=${#words[@]}
      words+=("${COMP_WORDS[i]}")
    elif [[ ${COMP_WORDS[i]} != --* ]]; then
      words+=("${COMP_WORDS[i]}")
    fi
  done
}

_bbslog_logfold() {
  local cur=${COMP_WORDS[COMP_CWORD]} words position
  COMPREPLY=()
  if [[ $cur == --* ]]; then
    _bbslog_words "$(_bbslog_long_options "${COMP_WORDS[0]}")" "$cur"
    return
  fi
  _bbslog_without_long_options
  if ((position == 1)); then
    _bbslog_files "$cur" LOG
  elif ((position == 2)); then
    if [[ $cur == -* ]]; then
      _bbslog_words "-S -W -WD -R -RD -L -LS -LG -LGS -LD -LDS" "$cur"
    else
      _bbslog_files "$cur" ALL
    fi
  else
    # Threshold items after an archive, and as the values of -W and -WD.
    case ${words[2]^^} in
      -W* | [!-]*) _bbslog_words "S100K C300 T31 N D B" "$cur" ;;
    esac
  fi
}

_bbslog_ageoff() {
  local cur=${COMP_WORDS[COMP_CWORD]} words position
  COMPREPLY=()
  _bbslog_without_long_options
  if [[ $cur == --* ]]; then
    _bbslog_words "$(_bbslog_long_options "${COMP_WORDS[0]}")" "$cur"
  elif ((position == 1)); then
    _bbslog_files "$cur" LOG
  elif ((position == 2)); then
    _bbslog_files "$cur" ALL
  else
    _bbslog_words "H M d7 d30 300" "$cur"
  fi
}

_bbslog_threadix() {
  local cur=${COMP_WORDS[COMP_CWORD]} position=$COMP_CWORD
  COMPREPLY=()
  if [[ $cur == --* ]]; then
    _bbslog_words "$(_bbslog_long_options "${COMP_WORDS[0]}")" "$cur"
    return
  fi
  if ((COMP_CWORD == 1)) && [[ $cur == -* ]]; then
    _bbslog_words "-S -M -SM" "$cur"
    return
  fi
  # A first argument beginning with "-" is the switch; the files follow it.
  if ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[1]} == -* ]]; then
    ((position--))
  fi
  case $position in
    1) _bbslog_files "$cur" LST TXT ;;
    2) _bbslog_files "$cur" THR ;;
    3) _bbslog_files "$cur" THD DAT ;;
    4) _bbslog_folders "$cur" ;;
  esac
}

_bbslog_mescopy() {
  local cur=${COMP_WORDS[COMP_CWORD]} selection=${COMP_WORDS[1]:2:1}
  COMPREPLY=()
  if [[ $cur == --* ]]; then
    _bbslog_words "$(_bbslog_long_options "${COMP_WORDS[0]}")" "$cur"
    return
  fi
  case $COMP_CWORD in
    1) _bbslog_words "-CN -CT -CC -DN -DT -DC" "$cur" ;;
    2)
      case ${selection^^} in
        N) _bbslog_files "$cur" LST TXT ;;
        T | C) _bbslog_files "$cur" THR ;;
        *) _bbslog_files "$cur" LST THR TXT ;;
      esac
      ;;
    3 | 4) _bbslog_files "$cur" LOG ALL TXT ;;
    5) [[ ${selection^^} == [TC] ]] && _bbslog_files "$cur" THD DAT ;;
  esac
}

_bbslog_markmove() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if [[ $cur == --* ]]; then
    _bbslog_words "$(_bbslog_long_options "${COMP_WORDS[0]}")" "$cur"
    return
  fi
  case $COMP_CWORD in
    1) _bbslog_words "-M -R" "$cur" ;;
    2) _bbslog_files "$cur" THR ;;
    3) _bbslog_files "$cur" THD DAT ;;
    4 | 5) _bbslog_files "$cur" LST TXT THR ;;
  esac
}

# Each argument of tabulo is one command string, usually quoted: its last option is completed,
# the file after -I (a log) or -O (a list), or an option letter.
_bbslog_tabulo() {
  local cur=${COMP_WORDS[COMP_CWORD]} head='' last option name
  COMPREPLY=()
  if [[ $cur == --* ]]; then
    _bbslog_words "$(_bbslog_long_options "${COMP_WORDS[0]}")" "$cur"
    return
  fi
  cur=${cur#[\"\']}
  last=$cur
  if [[ $cur == *' '* ]]; then
    head="${cur% *} "
    last=${cur##* }
  fi
  compopt -o nospace 2>/dev/null
  case $last in
    -[IiOo]*)
      option=${last:0:2}
      local names=()
      if [[ $option == -[Ii] ]]; then
        _bbslog_files "${last:2}" LOG ALL
      else
        _bbslog_files "${last:2}" LST TXT
      fi
      compopt +o filenames 2>/dev/null
      for name in "${COMPREPLY[@]}"; do
        [[ -d $name ]] && name+=/
        names+=("$head$option$name")
      done
      COMPREPLY=("${names[@]}")
      ;;
    *)
      _bbslog_words "-tm -th -ta -td -ti -tp -I -O -S -E -C -P -F -U -M" "$last"
      COMPREPLY=("${COMPREPLY[@]/#/$head}")
      ;;
  esac
}

complete -F _bbslog_logfold logfold
complete -F _bbslog_ageoff ageoff
complete -F _bbslog_threadix threadix
complete -F _bbslog_mescopy mescopy
complete -F _bbslog_markmove markmove
complete -F _bbslog_tabulo tabulo
