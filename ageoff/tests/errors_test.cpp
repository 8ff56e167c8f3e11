// The command line and the files the program refuses: usage, unopenable files, and the
// log, archive and work file that must be three different files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

testsupport::RunResult runIn(const testsupport::TempDir& dir,
                             const std::vector<std::string>& args) {
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  return testsupport::runProgram(testsupport::programPath("ageoff"), args, options);
}

const std::string kLog = hMessage(1, "98/11/01") + hMessage(2, "98/12/05");

// "Error:ログ、書庫、作業ファイルは別のファイルにしてください" and CR LF.
const std::string kSameFileOut =
    "Error:\x83\x8d\x83\x4f\x81\x41\x8f\x91\x8c\xc9\x81\x41\x8d\xec\x8b\xc6\x83\x74\x83\x40\x83\x43"
    "\x83\x8b\x82\xcd\x95\xca\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x82\xb5\x82\xc4\x82"
    "\xad"
    "\x82\xbe\x82\xb3\x82\xa2\r\n";

TEST(AgeoffErrors, FewerThanTwoArgumentsPrintTheUsageLine) {
  testsupport::TempDir dir;
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"MES00.LOG"}}) {
    testsupport::writeFile(dir.file("MES00.LOG"), kLog);
    auto run = runIn(dir, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kUsageOut);
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  }
}

TEST(AgeoffErrors, AMissingLogIsAnOpenError) {
  testsupport::TempDir dir;
  auto run = runIn(dir, {"NONE.LOG", "MES00.ALL", "H", "0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kOpenErrorOut);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

TEST(AgeoffErrors, ADirectoryIsNoLog) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("LOGDIR"));
  auto run = runIn(dir, {"LOGDIR", "MES00.ALL", "0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kOpenErrorOut);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

TEST(AgeoffErrors, AnArchiveThatCannotBeOpenedLeavesTheLogAlone) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  auto run = runIn(dir, {"MES00.LOG", "missing/MES00.ALL", "H", "D98/12/01"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kOpenErrorOut);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.TMP")));
}

TEST(AgeoffErrors, TheArchiveMustNotBeTheLogOrTheWorkFile) {
  testsupport::TempDir dir;
  for (const auto& archive :
       {std::string("MES00.LOG"), std::string("./MES00.LOG"), std::string("MES00.TMP")}) {
    testsupport::writeFile(dir.file("MES00.LOG"), kLog);
    testsupport::writeFile(dir.file("MES00.TMP"), "archive");
    auto run = runIn(dir, {"MES00.LOG", archive, "H", "0"});
    EXPECT_EQ(run.status, 1) << archive;
    EXPECT_EQ(run.out, kSameFileOut) << archive;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog) << archive;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.TMP")), "archive") << archive;
  }
}

TEST(AgeoffErrors, AWorkFileLinkedToTheLogIsRefused) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  std::filesystem::create_symlink("MES00.LOG", dir.file("MES00.TMP"));
  auto run = runIn(dir, {"MES00.LOG", "MES00.ALL", "H", "0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kSameFileOut);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

// A log without an extension, in a directory whose name has a dot: the work file takes the
// file name with ".TMP" appended, in the log's own directory.
TEST(AgeoffWorkFile, ANameWithoutDotGetsTmpAppended) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("my.logs"));
  testsupport::writeFile(dir.file("my.logs/MES00"), kLog);
  auto run = runIn(dir, {"my.logs/MES00", "MES00.ALL", "H", "D98/12/01"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testsupport::readFile(dir.file("my.logs/MES00")),
            kCrLf + hMessage(2, "98/12/05") + "HP>");
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), kCrLf + hMessage(1, "98/11/01"));
  EXPECT_FALSE(testsupport::fileExists(dir.file("my.TMP")));
  EXPECT_FALSE(testsupport::fileExists(dir.file("my.logs/MES00.TMP")));
}

TEST(AgeoffWorkFile, ALogNamedTmpIsNotItsOwnWorkFile) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("OLD.TMP"), kLog);
  auto run = runIn(dir, {"OLD.TMP", "OLD.ALL", "H", "D98/12/01"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(testsupport::readFile(dir.file("OLD.TMP")), kCrLf + hMessage(2, "98/12/05") + "HP>");
  EXPECT_EQ(testsupport::readFile(dir.file("OLD.ALL")), kCrLf + hMessage(1, "98/11/01"));
}

}  // namespace
