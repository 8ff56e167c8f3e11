// Failing writes, flushes to disk, renames, locks, truncations and removals at every point of
// a run: every message is in the log or the archive, the log is the old or the new file, the
// archive is as it was unless the run completed, no work file is left behind, and a failure is
// reported on standard error with a failure status.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

const std::string kPassageStart = "\x1b&6A";
const std::string kPassageEnd = "\x1b&6@";
const std::vector<std::string> kOperations = {"write", "fsync",     "rename",
                                              "flock", "ftruncate", "unlink"};

struct FaultCase {
  const char* name;
  std::vector<std::string> options;
  std::string log;
  std::string archiveBefore;
  std::vector<std::string> markers;  // a text of each message, found wherever it went
  std::string passageFile;           // empty when the log has no passage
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
  std::string err;
  bool logExists = false;
  std::string log;
  std::string archive;
  bool passageExists = false;
  std::string passage;
  std::vector<std::string> workFiles;
  bool workFilesSwept = true;  // what was left is removed by the next run in the directory
};

std::vector<std::string> argumentsOf(const FaultCase& c) {
  std::vector<std::string> args = {"MES00.LOG", "MES00.ALL"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  return args;
}

// Whether the work files left in dir are removed by the next run that rewrites a log there,
// once they are old enough to be a killed run's.
bool nextRunSweepsWorkFiles(const testsupport::TempDir& dir, const FaultCase& c) {
  for (const std::string& name : workFilesIn(dir.path()))
    std::filesystem::last_write_time(
        dir.file(name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  testsupport::writeFile(dir.file("MES00.LOG"), c.log);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"), argumentsOf(c), options);
  return run.status == 0 && workFilesIn(dir.path()).empty();
}

// Runs the case in a fresh directory; without an operation, undisturbed.
Outcome runOnce(const FaultCase& c, const std::string& operation, int k, bool& injected) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), c.log);
  testsupport::writeFile(dir.file("MES00.ALL"), c.archiveBefore);
  std::vector<std::string> args = argumentsOf(c);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  testsupport::RunResult run;
  injected = false;
  if (operation.empty())
    run = testsupport::runProgram(testsupport::programPath("ageoff"), args, options);
  else
    run = testsupport::runWithFault(testsupport::programPath("ageoff"), args, operation, k,
                                    injected, options);
  Outcome outcome;
  outcome.status = run.status;
  outcome.out = run.out;
  outcome.err = run.err;
  outcome.logExists = testsupport::fileExists(dir.file("MES00.LOG"));
  outcome.log = testsupport::readFile(dir.file("MES00.LOG"));
  outcome.archive = testsupport::readFile(dir.file("MES00.ALL"));
  if (!c.passageFile.empty()) {
    outcome.passageExists = testsupport::fileExists(dir.file(c.passageFile));
    outcome.passage = testsupport::readFile(dir.file(c.passageFile));
  }
  outcome.workFiles = workFilesIn(dir.path());
  outcome.workFilesSwept = outcome.workFiles.empty() || nextRunSweepsWorkFiles(dir, c);
  return outcome;
}

bool isComplete(const Outcome& outcome, const Outcome& success) {
  return outcome.logExists == success.logExists && outcome.log == success.log &&
         outcome.archive == success.archive;
}

// What every run with one failed call must show, whatever the call was.
void expectNothingLost(const FaultCase& c, const Outcome& outcome, const Outcome& success,
                       const std::string& operation, const std::string& where) {
  for (const std::string& marker : c.markers)
    EXPECT_GE(occurrences(outcome.log + outcome.archive, marker), 1u) << where << ": " << marker;
  // A work file whose removal failed is left as a killed run leaves one: the next run in the
  // directory takes it away.
  if (operation == "unlink") {
    EXPECT_TRUE(outcome.workFilesSwept) << where;
  } else {
    EXPECT_EQ(outcome.workFiles, std::vector<std::string>{}) << where;
  }
  // A passage file is complete or absent.
  if (outcome.passageExists) {
    EXPECT_EQ(outcome.passage, success.passage) << where;
  }
  if (outcome.status == 0) {
    // Only a failure after the last change (the flush of the directory entry) may pass: the
    // run is then complete.
    EXPECT_TRUE(isComplete(outcome, success)) << where;
    return;
  }
  EXPECT_EQ(outcome.status, 2) << where;
  EXPECT_EQ(outcome.err.rfind("ageoff: ", 0), 0u) << where << ": " << outcome.err;
  bool untouched = outcome.logExists && outcome.log == c.log && outcome.archive == c.archiveBefore;
  EXPECT_TRUE(untouched || isComplete(outcome, success)) << where << ": " << outcome.err;
}

// Fails every call of each operation in turn, until the run no longer reaches the next one;
// returns how many calls of each operation the run makes.
std::map<std::string, int> sweepFaults(const FaultCase& c, const Outcome& success) {
  std::map<std::string, int> reached;
  for (const std::string& operation : kOperations) {
    for (int k = 1; k < 200; ++k) {
      bool injected = false;
      Outcome outcome = runOnce(c, operation, k, injected);
      std::string where = std::string(c.name) + ", " + operation + " " + std::to_string(k);
      if (!injected) {
        EXPECT_EQ(outcome.status, 0) << where;
        EXPECT_TRUE(isComplete(outcome, success)) << where;
        break;
      }
      ++reached[operation];
      expectNothingLost(c, outcome, success, operation, where);
      bool writeSide = operation == "write" || operation == "fsync" || operation == "rename";
      if (writeSide && outcome.status != 0) {
        EXPECT_EQ(outcome.out.rfind(kWriteErrorPrefix, 0), 0u) << where << ": " << outcome.out;
      }
    }
  }
  return reached;
}

TEST_P(AgeoffFaults, AFailureAnywhereLosesNothing) {
  const FaultCase& c = GetParam();
  bool unused = false;
  Outcome success = runOnce(c, "", 0, unused);
  ASSERT_EQ(success.status, 0) << c.name;
  ASSERT_NE(success.archive, c.archiveBefore) << c.name;
  std::map<std::string, int> reached = sweepFaults(c, success);
  // The archive's text and its sync, the new log and its sync (or the removal of a log that
  // keeps no message), the swap, and both locks are points of every run. Cutting back the
  // archive (ftruncate) is reached only after another failure: see AgeoffCutBackFails.
  EXPECT_GE(reached["write"], 2) << c.name;
  EXPECT_GE(reached["fsync"], 2) << c.name;
  EXPECT_GE(reached["rename"], 1) << c.name;
  EXPECT_GE(reached["flock"], 2) << c.name;
  EXPECT_GE(reached["unlink"], 1) << c.name;
}

const std::string kEarlier = "earlier archive\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffFaults,
    testing::Values(
        FaultCase{"H layout, some moved",
                  {"H", "D98/12/01"},
                  hMessage(1, "98/11/01") + hMessage(2, "98/11/02") + hMessage(3, "98/12/02"),
                  kEarlier,
                  {"h body 1", "h body 2", "h body 3"},
                  ""},
        FaultCase{"H layout, every message moved",
                  {"H", "D98/12/01", "0"},
                  hMessage(1, "98/11/01") + hMessage(2, "98/12/02"),
                  kEarlier,
                  {"h body 1", "h body 2"},
                  ""},
        FaultCase{"M layout, some moved",
                  {"M", "D98/12/01"},
                  mMessage(mDated(1, "98/11/01"), 1) + mMessage(mShort(2), 2) +
                      mMessage(mDated(3, "98/12/03"), 3),
                  kEarlier,
                  {"m body 1", "m body 2", "m body 3"},
                  ""},
        FaultCase{"plain layout with passages",
                  {"D98/12/01"},
                  plainWithPassage("101", "98/11/01") + plainWithPassage("102", "98/12/02"),
                  kEarlier,
                  {"101/", "102/"},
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
  EXPECT_EQ(run.err.rfind("ageoff: MES00.ALL: could not be written", 0), 0u) << run.err;
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), log);
  // The archive this run created is gone again.
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

// Two failures in one run, the second in the cut-back of the archive (its truncation), which a
// single failed call never reaches: nothing is lost, the messages are then in both files, and
// the run says so. The calls are failed at the system-call level (strace), which also shows
// that both were reached.
struct CutBackCase {
  const char* name;
  std::string firstFailure;  // the system call that fails first
};

void PrintTo(const CutBackCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffCutBackFails : public testing::TestWithParam<CutBackCase> {};

TEST_P(AgeoffCutBackFails, TheMessagesStayInTheLogAndTheRunSaysSo) {
  const CutBackCase& c = GetParam();
  if (!std::filesystem::exists("/usr/bin/strace"))
    GTEST_SKIP() << "strace is not installed";
  const std::string log =
      hMessage(1, "98/11/01") + hMessage(2, "98/11/02") + hMessage(3, "98/12/02");
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), log);
  testsupport::writeFile(dir.file("MES00.ALL"), kEarlier);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  // The leak checker of a sanitized build does not work under a tracer.
  options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  std::string trace = dir.file("trace");
  auto run = testsupport::runProgram(
      "/usr/bin/strace",
      {"-f", "-o", trace, "-e", "inject=" + c.firstFailure + ":error=EIO:when=1", "-e",
       "inject=ftruncate:error=EIO:when=1", testsupport::programPath("ageoff"), "MES00.LOG",
       "MES00.ALL", "H", "D98/12/01"},
      options);
  std::string traced = testsupport::readFile(trace);
  ASSERT_NE(traced.find(c.firstFailure + "("), std::string::npos) << c.name;
  ASSERT_NE(traced.find("ftruncate("), std::string::npos) << c.name;
  EXPECT_EQ(occurrences(traced, "(INJECTED)"), 2u) << c.name;
  EXPECT_EQ(run.status, 2) << c.name;
  EXPECT_NE(run.err.find("ageoff: MES00.ALL: the messages this run appended could not be taken "
                         "off again; they are also still in the log"),
            std::string::npos)
      << c.name << ": " << run.err;
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), log) << c.name;
  std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
  EXPECT_EQ(archive.rfind(kEarlier, 0), 0u) << c.name;
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AgeoffCutBackFails,
                         testing::Values(CutBackCase{"the swap of the new log", "renameat2"},
                                         CutBackCase{"the sync of the archive", "fsync"}),
                         ageoff_test::caseName<CutBackCase>);

}  // namespace
