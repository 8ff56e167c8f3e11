// Wording the report line of a run.
#include "ageoff/run_report.h"

#include "ageoff/passages.h"
#include "platform/report_text.h"

namespace ageoff {

namespace {

// Clamps a negative count to 0; a plain cast would turn -1 into 18446744073709551615 in the
// report.
std::uint64_t unsignedCount(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// "; saved 2 passages (a.NPB, b.NPB)", the names only when all of them fit the list.
std::string passagesText(const AgingPlan& plan, ReportTense tense) {
  if (plan.passages == 0)
    return {};
  std::string text = std::string(tense == ReportTense::done ? "; saved " : "; would save ") +
                     platform::countOf(unsignedCount(plan.passages), "passage", "passages");
  // The names are given only when the list is complete. With 5 passages and 3 recorded paths the
  // text stops at "; saved 5 passages", so a partial list can't pass for the whole.
  if (plan.passages > static_cast<std::int64_t>(kListedPassages) ||
      plan.passagePaths.size() != static_cast<std::size_t>(plan.passages))
    return text;
  text += " (";
  for (std::size_t i = 0; i < plan.passagePaths.size(); ++i)
    text += (i == 0 ? "" : ", ") + plan.passagePaths[i];
  return text + ")";
}

}  // namespace

// The number kept is derived, not stored: 480 messages with 120 to move gives "moved 120 of 480
// messages" and "keeping 360". The tense changes only the verbs, so both kinds of run share the
// rest of the wording.
std::string reportLine(const std::string& logPath, const std::string& archivePath,
                       const AgingPlan& plan, ReportTense tense) {
  std::uint64_t bytes = plan.movedBytes;
  return logPath + (tense == ReportTense::done ? ": moved " : ": would move ") +
         platform::groupedNumber(unsignedCount(plan.toMove)) + " of " +
         platform::countOf(unsignedCount(plan.messages), "message", "messages") + " (" +
         platform::countOf(bytes, "byte", "bytes") + ") to " + archivePath + ", keeping " +
         platform::groupedNumber(unsignedCount(plan.messages - plan.toMove)) +
         passagesText(plan, tense);
}

}  // namespace ageoff
