// Wording the report line of a run.
#include "ageoff/run_report.h"

#include "ageoff/passages.h"

namespace ageoff {

namespace {

std::string counted(std::int64_t number, const char* one, const char* many) {
  return std::to_string(number) + " " + (number == 1 ? one : many);
}

// "; saved 2 passages (a.NPB, b.NPB)", the names only when all of them fit the list.
std::string passagesText(const AgingPlan& plan, ReportTense tense) {
  if (plan.passages == 0)
    return {};
  std::string text = std::string(tense == ReportTense::done ? "; saved " : "; would save ") +
                     counted(plan.passages, "passage", "passages");
  if (plan.passages > static_cast<std::int64_t>(kListedPassages) ||
      plan.passagePaths.size() != static_cast<std::size_t>(plan.passages))
    return text;
  text += " (";
  for (std::size_t i = 0; i < plan.passagePaths.size(); ++i)
    text += (i == 0 ? "" : ", ") + plan.passagePaths[i];
  return text + ")";
}

}  // namespace

std::string withThousands(std::uint64_t number) {
  std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string reportLine(const std::string& logPath, const std::string& archivePath,
                       const AgingPlan& plan, ReportTense tense) {
  std::uint64_t bytes = plan.movedBytes;
  return logPath + (tense == ReportTense::done ? ": moved " : ": would move ") +
         std::to_string(plan.toMove) + " of " + counted(plan.messages, "message", "messages") +
         " (" + withThousands(bytes) + (bytes == 1 ? " byte" : " bytes") + ") to " + archivePath +
         ", keeping " + std::to_string(plan.messages - plan.toMove) + passagesText(plan, tense);
}

}  // namespace ageoff
