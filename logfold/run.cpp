// The run flow of logfold.
#include "logfold/run.h"

#include "logfold/archive_mover.h"
#include "logfold/directory_listing.h"
#include "logfold/log_paths.h"
#include "logfold/log_reader.h"
#include "logfold/message_dates.h"
#include "logfold/messages.h"
#include "logfold/sorter.h"
#include "logfold/thresholds.h"
#include "platform/system.h"

namespace {

// Fills the thresholds from the items of arguments 2 to the last, one item an argument.
int thresholdsFromArguments(const std::vector<std::string>& args, ThresholdSet& thresholds) {
  ItemStyle style = ItemStyle::Undecided;
  int position = 1;
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::int64_t result = parseThresholdItem(args[i], 0, position, style, thresholds);
    if (result < 0 || style == ItemStyle::Error)
      return reportError(kInputError);
    if (result != 0)
      ++position;
  }
  return 0;
}

// Summary, aging or newest-first keeping of the log of argument 1.
int workOnLog(const std::vector<std::string>& args, AgingContext& run) {
  run.window = setAgeWindow(platform::today(), run.thresholds.ageDays);
  LogReader reader;
  int layout = openLog(run.logPath, reader);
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
    return printLogSummary(summary) ? 0 : -1;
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
    if (value == kSortSwitch) {
#ifdef LOGFOLD_HAS_SORTER
      return sortLog(args[1]);
#else
      return -1;
#endif
    }
    if (value >= 4) {
      listDirectory(args[1], value);
      return 0;
    }
    LogPathParts paths = splitLogPath(args[1]);
    run.logDirectory = paths.directory;
    if (value >= 0) {
      if (value % 2 == 0 && !paths.namesDirectory)
        return reportError(kConfigOpenFileError);
      return -1;  // the configuration entries arrive with the configuration file
    }
    run.archivePath = args[2];
    if (args.size() == 3)
      return -1;  // thresholds from the configuration file arrive with it
    if (thresholdsFromArguments(args, run.thresholds) < 0)
      return -1;
  }
  return workOnLog(args, run);
}
