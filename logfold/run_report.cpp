// The report lines of --dry-run and --verbose.
#include "logfold/run_report.h"

#include "logfold/messages.h"
#include "platform/system.h"

namespace {

// "1 message", "2 messages".
std::string counted(std::uint64_t value, const char* noun) {
  std::string text = groupedNumber(value) + " " + noun;
  if (value != 1)
    text += 's';
  return text;
}

std::uint64_t unsignedCount(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

std::string groupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string agingReportLine(const std::string& logPath, const std::string& archivePath,
                            const AgingPlan& plan, bool drop, bool done) {
  std::string verb = drop ? (done ? "dropped" : "would drop") : (done ? "moved" : "would move");
  std::string line = logPath + ": " + verb + " " + groupedNumber(unsignedCount(plan.moved)) +
                     " of " + counted(unsignedCount(plan.total), "message") + " (" +
                     counted(plan.archiveBytes, "byte") + ")";
  if (!drop)
    line += " to " + archivePath;
  line += ", keeping " + groupedNumber(unsignedCount(plan.total - plan.moved));
  return line;
}

std::string sortReportLine(const std::string& logPath, const SortPlan& plan, bool done) {
  if (!plan.changes) {
    return logPath + ": " + (done ? "left " : "would leave ") +
           counted(unsignedCount(plan.messages), "message") +
           (plan.messages == 1 ? " as it is" : " as they are") +
           " (already in order, each number once)";
  }
  return logPath + ": " + (done ? "sorted " : "would sort ") +
         counted(unsignedCount(plan.messages), "message") + " (" +
         groupedNumber(unsignedCount(plan.outOfOrder)) + " out of order, " +
         groupedNumber(unsignedCount(plan.dropped)) +
         (plan.dropped == 1 ? " second copy" : " second copies") + " dropped), keeping " +
         groupedNumber(unsignedCount(plan.messages - plan.dropped)) + " in " +
         groupedNumber(plan.newSize) + " of " + counted(plan.oldSize, "byte");
}

void printReportLine(const std::string& line) {
  platform::writeStandardError(line + std::string(kLineEnd));
}
