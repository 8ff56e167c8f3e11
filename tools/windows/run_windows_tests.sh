#!/usr/bin/env bash
# Runs the whole-program tests that carry over to Windows against both Windows builds under
# Wine: the Linux GoogleTest drivers start NAME.exe through Wine (BBSLOG_PROGRAM_RUNNER and
# BBSLOG_PROGRAM_DIR, see tests/support/program_runner.cpp) and expect the same bytes as on
# Linux. Run by `make windows-test`, never by `make test`.
#   tools/windows/run_windows_tests.sh LINUX_BUILD WINDOWS_BUILD
# LINUX_BUILD holds the test drivers (LINUX_BUILD/tests), WINDOWS_BUILD the i686/ and x86_64/
# builds of `make windows`. A fresh Wine prefix is made in WINDOWS_BUILD/wineprefix.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 LINUX_BUILD WINDOWS_BUILD" >&2
  exit 2
fi
drivers=$(realpath "$1")/tests
windows=$(realpath "$2")

declare -A runner=([i686]=/usr/lib/wine/wine [x86_64]=/usr/lib/wine/wine64)
for arch in i686 x86_64; do
  [ -x "${runner[$arch]}" ] || { echo "$0: ${runner[$arch]} not found (install wine)" >&2; exit 2; }
  [ -f "$windows/$arch/bin/logfold.exe" ] || { echo "$0: no $arch build in $windows" >&2; exit 2; }
done
command -v wineserver >/dev/null || { echo "$0: wineserver not found (install wine)" >&2; exit 2; }

# The whole-program tests that carry over, driver by driver: "DRIVER:SUITES-EXCLUDED" in
# GoogleTest's filter syntax. Only suites that run the programs are named (unit tests of the
# sources would test the Linux build again). Left out:
posix_only=(
  '*Fault*' '*CutBackFails*' 'LogfoldFailures.*' 'LogfoldSort.FailedWriteSyncOrRename*'  # LD_PRELOAD fault injection
  '*Capture*' 'LogfoldConcurrency.*' '*AtTheSameTime*' '*TwoRuns*'            # a Linux capture or run beside, flock
  'Tabulo32Output.AnOutputLockedByAnotherRun*'                               # flock
  '*Link*' '*ExistingTmp*' 'LogfoldConfigEntry.FileBesideTheProgram'         # symbolic and hard links
  '*SpecialFiles*' '*Fifo*' '*Refus*Outputs*' '*ThreadixRefusals*'           # FIFOs, devices, /dev/full
  'Tabulo32Output.AnOutputThatIsNoPlainFile*'
  '*CannotBeWritten*' '*FullStandardOutput*' '*PassageThatCannotBeSaved*'    # /dev/full, read-only directories
  '*CannotBeRead*' '*Mode*' '*Private*' 'LogfoldFileSafety.PermissionsAreKept' # POSIX modes and owners
  '*ClosedStandard*' '*Descriptors*'                                         # closed descriptors 0-2
  '*Killed*' '*KillAndRerun*' 'LogfoldFileSafety.StaleWorkFilesAreRemoved'   # runs killed by a signal
  '*LongOptions*'                                                            # run under timeout(1) beside FIFOs
)
windows_differs=(
  # The message names the path as given, which a Windows program gets in Z:\ form.
  'AgeoffErrors.TheArchiveMustNotBeTheLog' 'LogfoldFileSafety.ArchiveThatIsTheLogIsRefused'
  '*StaleLists*' '*AgedLog.*' '*AgedLogGrownBack*' '*Rerun.*' 'MescopyOutputs.AnOutputThatIsAList*'
  'MarkmoveCases/MarkmoveFailures.*' 'ThreadixDriver.*Fail*' 'ThreadixDriver.WorkFolderIsAPrefix*'
  'Tabulo32Command.TakesLongPaths*' 'MescopyFiles/MescopyOpenFailures.*'
  'LogfoldProgram.LogOfTwoGibibytesIsRefused'
  # FindNextFile's order is not readdir's.
  'LogfoldListing.ProgramPrintsTheListingAndEndsWithStatusZero'
  # Wine keeps Unix names in UTF-8: a Shift-JIS name made on Linux is another name there.
  'LogfoldConfigEntry.DirectoriesNamedInShiftJis' '*Shift_JIS_bytes_in_the_key_stay'
  '*JapaneseName*'
)
excluded=$(IFS=:; echo "${posix_only[*]}:${windows_differs[*]}")
# Slowest first, so that the last to end is a short one.
filters=(
  "logfold_tests:LogfoldAging.*:LogfoldNewestFirst.*:LogfoldConfigEntry.*:LogfoldListing.*:LogfoldFileSafety.*:LogfoldProgram.*:LogfoldSort.*-$excluded"
  "tabulo32_tests:*Tabulo32Command.*:*Tabulo32Host.*:*Tabulo32GeneratedLogs.*:*Tabulo32HList.*:*Tabulo32PlainList.*:*Tabulo32Output.*-$excluded"
  "ageoff_tests:*AgeoffAgingRuns.*:*AgeoffErrors.*:*AgeoffGenerated*:*AgeoffCommandLines.*:*AgeoffPassage*:*AgeoffNames.*:*AgeoffWorkFiles.*-$excluded"
  "road_tests:*"
  "windows_only_tests:*"
  "mescopy_aged_road_tests:*"
  "mescopy_tests:*MescopyRoad.*:*MescopyAgedRoad.*:*MescopyOutputs.*:*MescopyPipeline.*:*MescopyAction*:*MescopyFailures.*:*MescopyHeaderList.*:*MescopyLargeSelections.*:*MescopyLongLines.*:*MescopyTextMode.*:*MescopyThreadList.*:*MescopyOpenFailures.*:*MescopySubtrees.*:*MescopyFittingLists.*-$excluded"
  "markmove_tests:*MarkmoveOutput*:*MarkmoveFailures.*:*MarkmoveFittingLists.*:*MarkmoveSourceData.*:*MarkmoveTargets.*:*MarkmoveWriteFailures.*:*MarkmoveTransfer.*-$excluded"
  "threadix_tests:*ThreadixOutputs.*:*ThreadixWorkFolder.*:*ThreadixOnLibraryLists.*:*ThreadixDriver.*-$excluded"
  "markmove_pipeline_tests:*"
  "mescopy_pipeline_tests:*"
)

# A fresh prefix, quiet Wine, and one persistent server for every start (without it each
# start costs seconds). wineboot makes the prefix before any test, so that the services it
# leaves running never hold a test's output pipe open.
export WINEPREFIX=$windows/wineprefix
export WINEDEBUG=-all
wineserver -k >/dev/null 2>&1 || true  # a server left by an interrupted run
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1

logs=$windows/test-logs
rm -rf "$logs"
mkdir -p "$logs"

# One driver with its filter against one build, its output and status in files of their own.
run_driver() {
  local arch=$1 driver=$2 filter=$3 status=0
  BBSLOG_PROGRAM_RUNNER=${runner[$arch]} BBSLOG_PROGRAM_DIR=$windows/$arch/bin \
    "$drivers/$driver" --gtest_filter="$filter" --gtest_brief=1 \
    </dev/null >"$logs/$arch-$driver.log" 2>&1 || status=$?
  echo "$status" >"$logs/$arch-$driver.status"
}

# WINDOWS_TEST_JOBS drivers at a time (the slowest driver takes about a minute).
jobs_at_once=${WINDOWS_TEST_JOBS:-6}
names=()
for arch in i686 x86_64; do
  for entry in "${filters[@]}"; do
    driver=${entry%%:*}
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
    run_driver "$arch" "$driver" "${entry#*:}" &
    names+=("$arch-$driver")
  done
done
wait

# Wine itself now and then fails a program's start or exit under load (seen: status 1 with no
# output at all, and "Inconsistency detected by ld.so: dl-fini.c" with status 127 after the
# program had done its work), about once in a few thousand starts. A driver's failed tests are
# therefore run once more on their own; a test that fails twice fails the run, and every
# rerun is reported with its first failure so that a real fault cannot hide behind it.
# The names of the failed tests: "[  FAILED  ] Suite.Name (12 ms)" and, for a parameterised
# test, "[  FAILED  ] Cases/Suite.Name/3, where GetParam() = ..."; the summary line
# "[  FAILED  ] 2 tests, listed below:" names none.
failed_tests() {
  sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$1" | grep '\.' | sort -u | paste -sd: -
}

failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$logs/$name.status")" = 0 ]; then
    echo "passed: $name ($(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?.*/\1/p' "$logs/$name.log") tests)"
    continue
  fi
  arch=${name%%-*}
  driver=${name#*-}
  again=$(failed_tests "$logs/$name.log")
  if [ -n "$again" ]; then
    mv "$logs/$name.log" "$logs/$name.first.log"
    run_driver "$arch" "$driver" "$again"
    if [ "$(cat "$logs/$name.status")" = 0 ]; then
      echo "passed on the second try: $name ($again); the first failure was:"
      cat "$logs/$name.first.log"
      continue
    fi
  fi
  echo "FAILED: $name"
  cat "$logs/$name.log"
  failed=1
done
exit $failed
