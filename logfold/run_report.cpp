// The report lines of --dry-run and --verbose.
#include "logfold/run_report.h"

#include "logfold/messages.h"
#include "platform/report_text.h"
#include "platform/system.h"

namespace {

// "1 message", "2 messages".
std::string counted(std::uint64_t value, const char* noun) {
  return platform::countOf(value, noun, std::string(noun) + "s");
}

// A negative count becomes 0 here; cast directly, -1 would print as a number of twenty digits.
std::uint64_t unsignedCount(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

// A plan with nothing to do still gives a full line: with only the total set to 480 it says 0 of
// 480 messages and 0 bytes, keeping 480.
std::string agingReportLine(const std::string& logPath, const std::string& archivePath,
                            const AgingPlan& plan, bool drop, bool done) {
  std::string verb = drop ? (done ? "dropped" : "would drop") : (done ? "moved" : "would move");
  // The noun agrees with the total, not with the moved count: "1 of 480 messages", but "1 of 1
  // message".
  std::string line = logPath + ": " + verb + " " +
                     platform::groupedNumber(unsignedCount(plan.moved)) + " of " +
                     counted(unsignedCount(plan.total), "message") + " (" +
                     counted(plan.archiveBytes, "byte") + ")";
  if (!drop)
    line += " to " + archivePath;
  // What stays is derived, not stored in the plan: 480 messages less 120 moved leaves 360.
  line += ", keeping " + platform::groupedNumber(unsignedCount(plan.total - plan.moved));
  return line;
}

std::string sortReportLine(const std::string& logPath, const SortPlan& plan, bool done) {
  // An unchanged log needs only its message count; the sizes and the other counts are not read.
  if (!plan.changes) {
    return logPath + ": " + (done ? "left " : "would leave ") +
           counted(unsignedCount(plan.messages), "message") +
           (plan.messages == 1 ? " as it is" : " as they are") +
           " (already in order, each number once)";
  }
  // Zero out of order is possible here: the numbers 5, 5 are in order, yet one second copy is
  // dropped, leaving 1 of 2 messages.
  return logPath + ": " + (done ? "sorted " : "would sort ") +
         counted(unsignedCount(plan.messages), "message") + " (" +
         platform::groupedNumber(unsignedCount(plan.outOfOrder)) + " out of order, " +
         platform::groupedNumber(unsignedCount(plan.dropped)) +
         (plan.dropped == 1 ? " second copy" : " second copies") + " dropped), keeping " +
         platform::groupedNumber(unsignedCount(plan.messages - plan.dropped)) + " in " +
         platform::groupedNumber(plan.newSize) + " of " + counted(plan.oldSize, "byte");
}

void printReportLine(const std::string& line) {
  platform::writeStandardError(line + std::string(kLineEnd));
}
