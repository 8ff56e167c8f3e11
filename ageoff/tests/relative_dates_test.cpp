// Runs with the default limits (30 days back from today, 300 messages), on logs dated
// relative to the real date.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

// An H log of count messages, the first `old` of them dated oldDay, the rest newDay.
struct DatedLog {
  std::string moved;
  std::string kept;
};

DatedLog datedLog(int count, int old, std::int64_t oldDay, std::int64_t newDay, int moved) {
  DatedLog log;
  for (int i = 0; i < count; ++i) {
    std::string message = hMessage(i + 1, dateText(i < old ? oldDay : newDay));
    (i < moved ? log.moved : log.kept) += message;
  }
  return log;
}

struct DefaultsCase {
  const char* name;
  int count;
  int old;
  int oldDaysBack;
  int newDaysBack;
  std::vector<std::string> extraOptions;
  int moved;
};

// Test output names a row by its description.
void PrintTo(const DefaultsCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffDefaults : public testing::TestWithParam<DefaultsCase> {};

TEST_P(AgeoffDefaults, MoveTheOldRunAndWhatTheCountLimitAsks) {
  const DefaultsCase& c = GetParam();
  std::int64_t today = todayNumber();
  DatedLog log = datedLog(c.count, c.old, today - c.oldDaysBack, today - c.newDaysBack, c.moved);
  std::vector<std::string> options = {"H"};
  options.insert(options.end(), c.extraOptions.begin(), c.extraOptions.end());
  testsupport::TempDir dir;
  AgeResult result = runAger(dir, log.moved + log.kept, options);
  EXPECT_EQ(result.run.status, 0) << c.name;
  EXPECT_EQ(result.archive, kCrLf + log.moved) << c.name;
  EXPECT_EQ(result.log, kCrLf + log.kept + "HP>") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffDefaults,
    testing::Values(DefaultsCase{"350 messages with 10 old lose 50", 350, 10, 40, 0, {}, 50},
                    DefaultsCase{"100 messages with 80 old lose 80", 100, 80, 40, 0, {}, 80},
                    DefaultsCase{"31 days back is old, 30 days back stays", 3, 1, 31, 30, {}, 1},
                    DefaultsCase{"d0: yesterday is old, today stays", 3, 1, 1, 0, {"d0"}, 1},
                    DefaultsCase{"keep count 2 of 5 new ones", 5, 0, 0, 0, {"2"}, 3}),
    ageoff_test::caseName<DefaultsCase>);

}  // namespace
