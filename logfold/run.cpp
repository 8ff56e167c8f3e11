// The run flow of logfold.
#include "logfold/run.h"

#include <cerrno>
#include <span>

#include "logfold/archive_mover.h"
#include "logfold/config_location.h"
#include "logfold/configuration.h"
#include "logfold/directory_listing.h"
#include "logfold/log_paths.h"
#include "logfold/log_reader.h"
#include "logfold/message_dates.h"
#include "logfold/messages.h"
#include "logfold/rewrite_guards.h"
#include "logfold/sorter.h"
#include "logfold/thresholds.h"
#include "platform/failure_report.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace {

// The exit status of a run whose work succeeded or failed.
int statusOf(bool succeeded) {
  return succeeded ? kStatusSuccess : kStatusFailed;
}

// Fills the thresholds from the items of arguments 2 to the last. False after reporting
// "input err" when the items mix the two ways of writing them.
bool thresholdsFromArguments(const std::vector<std::string>& args, ThresholdSet& thresholds) {
  std::span<const std::string> items(args.begin() + 2, args.end());
  if (parseThresholdArguments(items, thresholds))
    return true;
  std::string given;
  for (std::size_t i = 3; i < args.size(); ++i) given += (i > 3 ? " " : "") + args[i];
  platform::reportFailure("logfold", given,
                          "the threshold items mix letters (S100K C300) with bare numbers "
                          "(100000 300); use one way");
  reportError(kInputError);
  return false;
}

// Opens the log of an aging run, which rewrites or deletes it: it is guarded first, until the
// run ends, and an archive that is the log itself is refused before anything is read or
// written. A dry run guards the log in the same way, so that it refuses what the real run
// would refuse; the guard writes nothing and ends with the run.
Layout openLogForAging(AgingContext& run, LogReader& reader) {
  if (!guardLog(run.log, run.logPath))
    return kNoLayout;
  if (!run.thresholds.drop && !refuseArchiveThatIsTheLog(run.archivePath, run.log))
    return kNoLayout;
  return openGuardedLog(run.log, reader);
}

// A dry run: what the real run would find wrong with the archive without creating or opening
// it for writing. It must be a regular file, or a new name in an existing directory. False
// after reporting what the real run would report.
bool checkArchiveForDryRun(const AgingContext& run) {
  const std::string& archive = run.archivePath;
  if (platform::pathExists(archive) ? platform::isRegularFile(archive)
                                    : platform::isDirectory(platform::directoryOf(archive)))
    return true;
  if (platform::pathExists(archive))
    reportGuardFailure(platform::GuardError::notRegular, archive);
  else
    platform::reportSystemFailure("logfold", archive, ENOENT);
  reportError(kOutopenError);
  return false;
}

// Whether the plan appends to the archive: not with flag D, not when nothing is to be done,
// and in the newest-first mode only when something goes.
bool planTouchesArchive(const AgingContext& run, const AgingPlan& plan, std::int64_t logSize) {
  if (run.thresholds.drop || plan.nothingToDo)
    return false;
  return !run.thresholds.newestFirst || plan.cut < logSize;
}

// Says what the plan would do (dry run) or did (--verbose, after the real run).
void reportAging(const AgingContext& run, const AgingPlan& plan, bool done) {
  printReportLine(agingReportLine(run.logPath, run.archivePath, plan, run.thresholds.drop, done));
}

// Flag B: plan, then carry the plan out or describe it. False after a failure.
bool keepLogNewestFirst(LogReader& reader, AgingContext& run, Layout layout) {
  AgingPlan plan;
  if (!planNewestFirst(reader, run, layout, plan)) {
    closeLog(reader);
    return false;
  }
  if (run.choices.dryRun) {
    closeLog(reader);
    if (planTouchesArchive(run, plan, reader.size) && !checkArchiveForDryRun(run))
      return false;
    reportAging(run, plan, false);
    return true;
  }
  const bool kept = keepNewestFirst(reader, run, plan, layout);
  closeLog(reader);
  if (!kept)
    return false;
  if (run.choices.verbose)
    reportAging(run, plan, true);
  return true;
}

// A dry run after the scan: plan and describe the plan. False after reporting
// "logfoldout err".
bool describeAging(LogReader& reader, AgingContext& run, const LogSummary& summary, Layout layout) {
  AgingPlan plan;
  const bool planned = planAging(reader, run, summary, layout, plan);
  closeLog(reader);
  if (!planned || (planTouchesArchive(run, plan, summary.size) && !checkArchiveForDryRun(run))) {
    reportError(kLogfoldoutError);
    return false;
  }
  reportAging(run, plan, false);
  return true;
}

// A normal aging run after the scan: nothing to do, or the move and the rewrite, which find
// the plan that a dry run would describe. False after a failure.
bool ageScannedLog(LogReader& reader, AgingContext& run, const LogSummary& summary, Layout layout) {
  if (run.choices.dryRun)
    return describeAging(reader, run, summary, layout);
  AgingPlan plan;
  plan.total = summary.total;
  if (nothingToAge(run.thresholds, summary)) {
    closeLog(reader);
    plan.nothingToDo = true;
    if (run.choices.verbose)
      reportAging(run, plan, true);
    return true;
  }
  if (!ageLog(reader, run, summary, layout, plan))
    return false;
  if (run.choices.verbose)
    reportAging(run, plan, true);
  return true;
}

// Summary, aging or newest-first keeping of the log of argument 1. False after a failure.
bool workOnLog(const std::vector<std::string>& args, AgingContext& run) {
  run.window = setAgeWindow(platform::today(), run.thresholds.ageDays);
  LogReader reader;
  Layout layout = args.size() > 2 ? openLogForAging(run, reader) : openLog(run.logPath, reader);
  if (layout == kNoLayout)
    return false;
  if (run.thresholds.newestFirst && args.size() > 2)
    return keepLogNewestFirst(reader, run, layout);
  LogSummary summary;
  if (!scanLog(reader, layout, run.window, summary)) {
    reportReadFailure(run.logPath, errno);
    closeLog(reader);
    reportError(kInfileError);
    return false;
  }
  if (args.size() == 2) {
    closeLog(reader);
    if (printLogSummary(summary))
      return true;
    reportUnwrittenOutput("the summary", errno);
    return false;
  }
  return ageScannedLog(reader, run, summary, layout);
}

// -W, -WD, -R and -RD: the run's exit status.
int workOnConfiguration(const std::vector<std::string>& args, const LogPathParts& paths, int value,
                        const RunChoices& choices) {
  if (isDirectoryEntrySwitch(value) && !paths.namesDirectory) {
    platform::reportFailure("logfold", args[1],
                            "names no directory, so it has no directory entry (give the log "
                            "with its directory: FORUM/MES01.LOG)");
    reportError(kConfigOpenFileError);
    return kStatusFailed;
  }
  if (isWritingSwitch(value) && choices.dryRun) {
    platform::reportFailure("logfold", "--dry-run",
                            "only an aging run or -S can be tried; -W and -WD were not run");
    return kStatusRefusedChoice;
  }
  std::span<const std::string> values(args.begin() + 3, args.end());
  return statusOf(configEntry(configLocation(args[0]), paths, value, values));
}

}  // namespace

int runLogfold(const std::vector<std::string>& args, const RunChoices& choices) {
  if (args.size() < 2) {
    printText("version 0.40");
    return kStatusFailed;
  }
  AgingContext run;
  run.logPath = args[1];
  run.choices = choices;
  if (args.size() >= 3) {
    int value = parseSwitch(args[2]);
    if (value == kUnknownSwitch) {
      platform::reportFailure("logfold", args[2],
                              "no such switch (the switches are -S, -L, -W and -R)");
      reportError(kOptionError);
      return kStatusFailed;
    }
    if (value == kSortSwitch)
      return statusOf(sortLog(args[1], choices));
    // A listing that listed nothing ends with 0 as well; one that could not be written fails.
    if (isListingSwitch(value))
      return statusOf(listDirectory(args[1], value) != kListingUnwritten);
    LogPathParts paths = splitLogPath(args[1]);
    if (value != kNoSwitch)
      return workOnConfiguration(args, paths, value, choices);
    run.archivePath = args[2];
    const bool filled = args.size() == 3
                            ? readConfigThresholds(configLocation(args[0]), paths, run.thresholds)
                            : thresholdsFromArguments(args, run.thresholds);
    if (!filled)
      return kStatusFailed;
  }
  return statusOf(workOnLog(args, run));
}
