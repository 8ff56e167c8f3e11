// Failure tests: every aging run and every write of the configuration file is repeated with
// the k-th write, fsync or rename failing, for k = 1, 2, ... until a run gets through. After
// each failed run no message is lost: the log is the old one or the new one, the archive holds
// its old text and at most what was to be appended, and a message missing from the log is in
// the archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::string compactMessage(int number) {
  char header[64];
  std::snprintf(header, sizeof header, "%5d ABC01234  95/01/02 subject\r\n", number);
  std::string body;
  for (int line = 0; line < 3; ++line)
    body += "body line " + std::to_string(line) + " of message " + std::to_string(number) +
            " with some text to make it longer\r\n";
  return header + body;
}

// 300 messages, some 55 KB: the move and the rewrite each take several buffer writes.
std::string bigLog(int from, int to) {
  std::string log;
  for (int i = from; i <= to; ++i) log += compactMessage(i);
  return log;
}

struct Expected {
  std::string logAfter;  // what the log holds after a good run; "" when it is deleted
  bool logDeleted = false;
  std::string archiveAfter;
  std::size_t archiveKept = 0;  // bytes of the old archive that stay before the new text
};

bool isPrefix(const std::string& prefix, const std::string& whole) {
  return whole.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= whole.size();
}

void ageUnderFaults(const std::string& log, const std::string& archiveBefore,
                    const std::vector<std::string>& items, const Expected& expected) {
  int failedRuns = 0;
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 500) << "the run never got through";
    TempDir dir;
    const std::string logPath = dir.file("MES00.LOG");
    const std::string archivePath = dir.file("MES00.ALL");
    writeFile(logPath, log);
    writeFile(archivePath, archiveBefore);
    std::vector<std::string> args = {logPath, archivePath};
    args.insert(args.end(), items.begin(), items.end());
    bool injected = false;
    auto result = testsupport::runWithFault(testsupport::programPath("logfold"), args,
                                            "write,fsync,rename", k, injected);
    const bool logThere = fileExists(logPath);
    const std::string logNow = readFile(logPath);
    const std::string archiveNow = readFile(archivePath);
    const std::string what = "k=" + std::to_string(k) + " out=" + result.out;
    EXPECT_FALSE(fileExists(dir.file("_LOGFOLD.DAT"))) << what;
    const bool logIsOld = logThere && logNow == log;
    const bool logIsNew = expected.logDeleted ? !logThere : logThere && logNow == expected.logAfter;
    EXPECT_TRUE(logIsOld || logIsNew) << what;
    // The archive is as it was, or holds its kept text and part or all of the new.
    const std::string archiveKept = expected.archiveAfter.substr(0, expected.archiveKept);
    EXPECT_TRUE(archiveNow == archiveBefore ||
                (isPrefix(archiveKept, archiveNow) && isPrefix(archiveNow, expected.archiveAfter)))
        << what;
    // A failed move takes its partial text off the archive again.
    if (result.out.find("logfoldout err") != std::string::npos || result.out.empty()) {
      EXPECT_TRUE(archiveNow == archiveBefore || archiveNow == expected.archiveAfter) << what;
    }
    if (logIsNew) {
      // Once the log lost its messages, the archive must hold them all.
      EXPECT_EQ(archiveNow, expected.archiveAfter) << what;
    }
    if (!injected) {
      EXPECT_EQ(result.status, 0) << what;
      EXPECT_TRUE(logIsNew) << what;
      break;
    }
    if (result.status != 0) {
      ++failedRuns;
      EXPECT_EQ(result.status, 255) << what;
      EXPECT_TRUE(logIsOld) << what;
    }
  }
  EXPECT_GT(failedRuns, 3);
}

TEST(LogfoldFailures, AgingRun) {
  const std::string log = "CONNECT\r\n" + bigLog(101, 400);
  const std::string moved = "CONNECT\r\n" + bigLog(101, 250);
  ageUnderFaults(log, "older text\r\n\x1a", {"C150", "T99999"},
                 {bigLog(251, 400), false, "older text\r\n" + moved, 12});
}

TEST(LogfoldFailures, FullyMovedLog) {
  const std::string log = bigLog(101, 300);
  ageUnderFaults(log, "", {"C0", "T99999"}, {"", true, log});
}

TEST(LogfoldFailures, DroppingRun) {
  const std::string log = bigLog(101, 300);
  ageUnderFaults(log, "kept\r\n", {"C100", "D", "T99999"},
                 {bigLog(201, 300), false, "kept\r\n", 6});
}

TEST(LogfoldFailures, NewestFirst) {
  std::string log;
  for (int i = 400; i >= 101; --i) log += compactMessage(i);
  std::string kept, moved;
  for (int i = 400; i >= 101; --i) (i > 250 ? kept : moved) += compactMessage(i);
  ageUnderFaults(log, "old\r\n", {"C150", "B", "T99999"}, {kept, false, "old\r\n" + moved, 5});
}

TEST(LogfoldFailures, ConfigurationWrite) {
  std::string before = "* thresholds of every log\r\n";
  for (int i = 0; i < 800; ++i)
    before += "FORUM" + std::to_string(i) + "\\MES01=S100K,C300,T30\r\n";
  before += "FORUM\\MES01=T1\r\nALL=S1M\r\n";
  const std::string after =
      before.substr(0, before.find("FORUM\\MES01=T1")) + "FORUM\\MES01=S5\r\nALL=S1M\r\n";
  int failedRuns = 0;
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 500);
    TempDir dir;
    const std::string cfg = dir.file("LOGFOLD.CFG");
    writeFile(cfg, before);
    testsupport::RunOptions options;
    options.environment = {{"LOGFOLD_CFG", cfg}};
    bool injected = false;
    auto result = testsupport::runWithFault(testsupport::programPath("logfold"),
                                            {dir.file("FORUM/MES01.LOG"), "-W", "S5"},
                                            "write,fsync,rename", k, injected, options);
    const std::string now = readFile(cfg);
    const std::string what = "k=" + std::to_string(k);
    EXPECT_FALSE(fileExists(dir.file("LOGFOLD.BAK"))) << what;
    if (!injected) {
      EXPECT_EQ(result.status, 0) << what;
      EXPECT_EQ(now, after) << what;
      break;
    }
    EXPECT_TRUE(now == before || now == after) << what;
    if (result.status != 0) {
      ++failedRuns;
      EXPECT_EQ(result.out, ".CFGopenfile err\r\n") << what;
      EXPECT_EQ(now, before) << what;
    }
  }
  EXPECT_GT(failedRuns, 1);
}

}  // namespace
