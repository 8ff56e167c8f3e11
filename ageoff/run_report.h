// The line that says what a run did (--verbose) or would do (--dry-run), on standard error:
//   MES00.LOG: would move 120 of 480 messages (1,234,567 bytes) to MES00.ALL, keeping 360;
//   would save 2 passages (1101.NPB, 1102.NPB)
// (one line). A dry run and a real run over the same files give the same line but for
// "would move" / "moved" and "would save" / "saved".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ageoff {

// What the decision of a run comes to: computed once, then carried out by a real run and only
// told by a dry run.
struct AgingPlan {
  std::int64_t messages = 0;              // N, the messages of the log
  std::int64_t toMove = 0;                // the messages that go to the archive
  std::uint64_t movedBytes = 0;           // what the archive grows by
  std::int64_t passages = 0;              // the passage files saved
  std::vector<std::string> passagePaths;  // the first few of them
};

enum class ReportTense { wouldDo, done };

// The line without its line end.
std::string reportLine(const std::string& logPath, const std::string& archivePath,
                       const AgingPlan& plan, ReportTense tense);

}  // namespace ageoff
