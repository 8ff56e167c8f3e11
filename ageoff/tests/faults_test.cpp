// Failing writes, flushes to disk and renames at every point of a run: the log is always the
// old or the new file, every message is in the log or the archive, a failure is reported, and
// after a failure the archive is as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

const std::string kPassageStart = "\x1b&6A";
const std::string kPassageEnd = "\x1b&6@";

struct FaultCase {
  const char* name;
  std::vector<std::string> options;
  std::string log;
  std::string archiveBefore;
  std::string passageFile;  // empty when the log has no passage
};

std::string plainWithPassage(const std::string& key, const std::string& date) {
  return plainStart(key) + plainDateLine("01", date) + kPassageStart + "saved" + kPassageEnd +
         "\r\n" + kTerminator;
}

// Test output names a row by its description.
void PrintTo(const FaultCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffFaults : public testing::TestWithParam<FaultCase> {};

struct Outcome {
  int status = 0;
  std::string out;
  bool logExists = false;
  std::string log;
  std::string archive;
  bool passageExists = false;
  std::string passage;
};

Outcome runOnce(const FaultCase& c, int k, bool& injected) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), c.log);
  testsupport::writeFile(dir.file("MES00.ALL"), c.archiveBefore);
  std::vector<std::string> args = {"MES00.LOG", "MES00.ALL"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  testsupport::RunResult run;
  if (k == 0) {
    injected = false;
    run = testsupport::runProgram(testsupport::programPath("ageoff"), args, options);
  } else {
    run = testsupport::runWithFault(testsupport::programPath("ageoff"), args, "write,fsync,rename",
                                    k, injected, options);
  }
  Outcome outcome;
  outcome.status = run.status;
  outcome.out = run.out;
  outcome.logExists = testsupport::fileExists(dir.file("MES00.LOG"));
  outcome.log = testsupport::readFile(dir.file("MES00.LOG"));
  outcome.archive = testsupport::readFile(dir.file("MES00.ALL"));
  if (!c.passageFile.empty()) {
    outcome.passageExists = testsupport::fileExists(dir.file(c.passageFile));
    outcome.passage = testsupport::readFile(dir.file(c.passageFile));
  }
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.TMP"))) << c.name << " k=" << k;
  return outcome;
}

TEST_P(AgeoffFaults, AFailureAnywhereLosesNothing) {
  const FaultCase& c = GetParam();
  bool unused = false;
  Outcome success = runOnce(c, 0, unused);
  ASSERT_EQ(success.status, 0) << c.name;
  ASSERT_NE(success.archive, c.archiveBefore) << c.name;
  int failedRuns = 0;
  for (int k = 1; k < 200; ++k) {
    bool injected = false;
    Outcome outcome = runOnce(c, k, injected);
    if (!injected) {
      EXPECT_EQ(outcome.status, 0) << c.name << " k=" << k;
      EXPECT_EQ(outcome.log, success.log) << c.name;
      EXPECT_EQ(outcome.archive, success.archive) << c.name;
      break;
    }
    if (outcome.status == 0) {
      // Only the flush of the directory entry after the rename may fail without consequence:
      // the rename itself is done, and the run is complete.
      EXPECT_EQ(outcome.logExists, success.logExists) << c.name << " k=" << k;
      EXPECT_EQ(outcome.log, success.log) << c.name << " k=" << k;
      EXPECT_EQ(outcome.archive, success.archive) << c.name << " k=" << k;
      continue;
    }
    ++failedRuns;
    EXPECT_EQ(outcome.status, 2) << c.name << " k=" << k;
    EXPECT_EQ(outcome.out.rfind(kWriteErrorPrefix, 0), 0u) << c.name << " k=" << k;
    // The log is the old file, so every message is still in it.
    EXPECT_TRUE(outcome.logExists) << c.name << " k=" << k;
    EXPECT_EQ(outcome.log, c.log) << c.name << " k=" << k;
    // What the run appended has been taken off the archive again.
    EXPECT_EQ(outcome.archive, c.archiveBefore) << c.name << " k=" << k;
    // A passage file is complete or absent.
    if (outcome.passageExists) {
      EXPECT_EQ(outcome.passage, success.passage) << c.name << " k=" << k;
    }
  }
  EXPECT_GE(failedRuns, 3) << c.name;
}

const std::string kEarlier = "earlier archive\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffFaults,
    testing::Values(
        FaultCase{"H layout, some moved",
                  {"H", "D98/12/01"},
                  hMessage(1, "98/11/01") + hMessage(2, "98/11/02") + hMessage(3, "98/12/02"),
                  kEarlier,
                  ""},
        FaultCase{"H layout, every message moved",
                  {"H", "D98/12/01", "0"},
                  hMessage(1, "98/11/01") + hMessage(2, "98/12/02"),
                  kEarlier,
                  ""},
        FaultCase{"M layout, some moved",
                  {"M", "D98/12/01"},
                  mMessage(mDated(1, "98/11/01"), 1) + mMessage(mShort(2), 2) +
                      mMessage(mDated(3, "98/12/03"), 3),
                  kEarlier,
                  ""},
        FaultCase{"plain layout with passages",
                  {"D98/12/01"},
                  plainWithPassage("101", "98/11/01") + plainWithPassage("102", "98/12/02"),
                  kEarlier,
                  "1101.NPB"}),
    ageoff_test::caseName<FaultCase>);

// Writes of the archive go through a buffer: a large log makes several writes, and a failure
// in the middle of them is reported too.
TEST(AgeoffFaultsLarge, AFailedWriteInTheMiddleOfTheArchiveKeepsTheLog) {
  std::string log;
  for (int i = 1; i <= 900; ++i) log += hMessage(i, "98/11/01") + std::string(1000, 'b') + "\r\n";
  log += hMessage(901, "98/12/05");
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), log);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  bool injected = false;
  auto run = testsupport::runWithFault(testsupport::programPath("ageoff"),
                                       {"MES00.LOG", "MES00.ALL", "H", "D98/12/01"}, "write", 2,
                                       injected, options);
  ASSERT_TRUE(injected);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, kWriteErrorPrefix + "MES00.ALL\r\n");
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), log);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), "");
}

}  // namespace
