// The run flow of logfold.
#include "logfold/run.h"

#include <cerrno>
#include <span>

#include "logfold/archive_mover.h"
#include "logfold/configuration.h"
#include "logfold/directory_listing.h"
#include "logfold/log_paths.h"
#include "logfold/log_reader.h"
#include "logfold/message_dates.h"
#include "logfold/messages.h"
#include "logfold/rewrite_guards.h"
#include "logfold/sorter.h"
#include "logfold/thresholds.h"
#include "platform/system.h"

namespace {

// Fills the thresholds from the items of arguments 2 to the last.
int thresholdsFromArguments(const std::vector<std::string>& args, ThresholdSet& thresholds) {
  std::span<const std::string> items(args.begin() + 2, args.end());
  return parseThresholdArguments(items, thresholds) < 0 ? reportError(kInputError) : 0;
}

// Opens the log of an aging run, which rewrites or deletes it: it is guarded first, until the
// run ends, and an archive that is the log itself is refused before anything is read or
// written.
int openLogForAging(AgingContext& run, LogReader& reader) {
  if (guardLog(run.log, run.logPath) < 0)
    return -1;
  if (!run.thresholds.drop && refuseArchiveThatIsTheLog(run.archivePath, run.log) < 0)
    return -1;
  return openGuardedLog(run.log, reader);
}

// Summary, aging or newest-first keeping of the log of argument 1.
int workOnLog(const std::vector<std::string>& args, AgingContext& run) {
  run.window = setAgeWindow(platform::today(), run.thresholds.ageDays);
  LogReader reader;
  int layout = args.size() > 2 ? openLogForAging(run, reader) : openLog(run.logPath, reader);
  if (layout < 0)
    return -1;
  if (run.thresholds.newestFirst && args.size() > 2) {
    int kept = keepNewestFirst(reader, run, layout);
    closeLog(reader);
    return kept;
  }
  LogSummary summary;
  if (scanLog(reader, layout, run.window, summary) < 0) {
    closeLog(reader);
    return reportError(kInfileError);
  }
  if (args.size() == 2) {
    closeLog(reader);
    return printLogSummary(summary) ? 0 : reportUnwrittenOutput("the summary", errno);
  }
  const ThresholdSet& t = run.thresholds;
  if (summary.old == 0 && summary.total <= t.countLimit && summary.size <= t.sizeLimit &&
      t.numberLimit == 0) {
    closeLog(reader);
    return 0;
  }
  return ageLog(reader, run, summary, layout);
}

}  // namespace

int runLogfold(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    printText("version 0.40");
    return -1;
  }
  AgingContext run;
  run.logPath = args[1];
  if (args.size() >= 3) {
    int value = parseSwitch(args[2]);
    if (value == kUnknownSwitch)
      return reportError(kOptionError);
    if (value == kSortSwitch)
      return sortLog(args[1]);
    // A listing that listed nothing ends with 0 as well; one that could not be written fails.
    if (value >= 4)
      return listDirectory(args[1], value) == kListingUnwritten ? -1 : 0;
    LogPathParts paths = splitLogPath(args[1]);
    if (value >= 0) {
      if (value % 2 == 0 && !paths.namesDirectory)
        return reportError(kConfigOpenFileError);
      std::span<const std::string> values(args.begin() + 3, args.end());
      return configEntry(configFilePath(args[0]), paths, value, values);
    }
    run.archivePath = args[2];
    int filled = args.size() == 3
                     ? readConfigThresholds(configFilePath(args[0]), paths, run.thresholds)
                     : thresholdsFromArguments(args, run.thresholds);
    if (filled < 0)
      return -1;
  }
  return workOnLog(args, run);
}
