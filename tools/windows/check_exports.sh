#!/usr/bin/env bash
# Checks a Windows build: tabulo32.dll exports TABULO by that undecorated name and nothing
# else, and every .exe and the .dll import only system DLLs (the C and C++ runtimes are
# linked in). Needs the MinGW-w64 objdump; run by `make windows`, never by `make test`.
#   tools/windows/check_exports.sh ARCH BIN_DIR     (ARCH: i686 or x86_64)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 i686|x86_64 BIN_DIR" >&2
  exit 2
fi
arch=$1
bin=$2
objdump=${arch}-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "$0: $objdump not found" >&2; exit 2; }

failed=0
fail() {
  echo "$0: $*" >&2
  failed=1
}

# The names of the export table: the lines after "[Ordinal/Name Pointer] Table" up to the
# first empty line, each "[   0] NAME".
exports=$("$objdump" -p "$bin/tabulo32.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
if [ "$exports" != "TABULO" ]; then
  fail "$arch tabulo32.dll exports [$(echo $exports)], expected exactly [TABULO]"
fi

# System DLLs only: the kernel, the system's C runtime, and nothing of the compiler's own
# (libgcc_s, libstdc++, libwinpthread).
allowed='^(KERNEL32|msvcrt|ADVAPI32|USER32|ucrtbase|api-ms-win-.*)\.dll$'
for program in logfold threadix ageoff mescopy markmove tabulo tabulo32; do
  file="$bin/$program.exe"
  [ "$program" = tabulo32 ] && file="$bin/$program.dll"
  if [ ! -f "$file" ]; then
    fail "$arch: $file is missing"
    continue
  fi
  while read -r dll; do
    [[ $dll =~ $allowed ]] || fail "$arch $(basename "$file") imports $dll"
  done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

if [ $failed -ne 0 ]; then
  exit 1
fi
echo "$arch: tabulo32.dll exports only TABULO; every file imports only system DLLs"
