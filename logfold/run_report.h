// What a run says it did, or would do (--verbose, --dry-run): one line on standard error, so
// that standard output keeps only the texts a front-end program reads. An aging run and -S
// decide first (a plan of counts and offsets), then either carry the plan out or, in a dry
// run, only describe it; the line of a dry run and the line after the real run come from the
// same plan and differ only in their verb.
#pragma once

#include <cstdint>
#include <string>

// The long options logfold takes itself.
struct RunChoices {
  bool dryRun = false;   // --dry-run: decide, say what would be done, change nothing
  bool verbose = false;  // --verbose: say what was done
};

// What an aging run moves: the part of the log before cut goes to the archive (or is dropped
// with flag D, or, newest first, the part from cut on), the rest stays.
struct AgingPlan {
  std::int64_t total = 0;          // messages of the log
  std::int64_t moved = 0;          // messages that go
  std::int64_t cut = 0;            // offset where the part that goes ends (or, B, begins)
  std::uint64_t archiveBytes = 0;  // bytes the archive gains: marker lines left out, CR LF
  bool nothingToDo = false;        // nothing is selected: the log is not touched at all
};

// What -S does: the messages in the log, how many come after a higher number, how many second
// copies of a number are dropped, and the sizes before and after.
struct SortPlan {
  std::int64_t messages = 0;
  std::int64_t outOfOrder = 0;
  std::int64_t dropped = 0;
  std::uint64_t oldSize = 0;
  std::uint64_t newSize = 0;
  bool changes = false;  // false: the log is left as it is
};

// "MES00.LOG: would move 120 of 480 messages (1,234,567 bytes) to MES00.ALL, keeping 360"
// (done: "moved"; with flag D "would drop"/"dropped" and no archive), without a line end.
std::string agingReportLine(const std::string& logPath, const std::string& archivePath,
                            const AgingPlan& plan, bool drop, bool done);

// "MES00.LOG: would sort 480 messages (37 out of order, 10 second copies dropped), keeping 470
// in 1,234,000 of 1,300,000 bytes" (out of order: after a higher number), or "MES00.LOG: would
// leave 480 messages as they are (already in order, each number once)"; done: "sorted", "left".
std::string sortReportLine(const std::string& logPath, const SortPlan& plan, bool done);

// Writes the line and CR LF on standard error.
void printReportLine(const std::string& line);
