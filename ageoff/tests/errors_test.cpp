// The command line and the files the program refuses: usage, unopenable files, and an
// archive that is the log (the line on standard error of each failure: failure_lines_test).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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

TEST(AgeoffErrors, ADirectoryIsNoLog) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("LOGDIR"));
  auto run = runIn(dir, {"LOGDIR", "MES00.ALL", "0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kOpenErrorOut);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

// The archive is the log, under its own name, another spelling or through a link: refused before
// anything is written (also a passage file), with the fixed text and the archive named on standard
// error.
TEST(AgeoffErrors, TheArchiveMustNotBeTheLog) {
  testsupport::TempDir dir;
  std::filesystem::create_symlink("MES00.LOG", dir.file("LINK.ALL"));
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink("..", dir.file("sub/up"));
  const std::string passageLog =
      plainStart("101") + plainDateLine("01", "98/11/01") + "\x1b&6Asaved\x1b&6@\r\n" + kTerminator;
  for (const auto& archive :
       {std::string("MES00.LOG"), std::string("./MES00.LOG"), dir.file("MES00.LOG"),
        std::string("LINK.ALL"), std::string("sub/up/MES00.LOG")}) {
    for (const auto& [log, layout] :
         {std::pair{kLog, std::string("H")}, std::pair{passageLog, std::string("D98/12/01")}}) {
      testsupport::writeFile(dir.file("MES00.LOG"), log);
      auto run = runIn(dir, {"MES00.LOG", archive, layout, "0"});
      EXPECT_EQ(run.status, 1) << archive;
      EXPECT_EQ(run.out, kSameFileOut) << archive;
      EXPECT_EQ(run.err,
                "ageoff: " + archive + ": is the log itself; the archive must be another file\r\n")
          << archive;
      EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), log) << archive;
      EXPECT_FALSE(testsupport::fileExists(dir.file("1101.NPB"))) << archive;
    }
  }
}

// A file named like the old work file is an ordinary archive: the work files of the rewrite
// have names of their own.
TEST(AgeoffErrors, AnArchiveNamedLikeTheOldWorkFileIsAppendedTo) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  testsupport::writeFile(dir.file("MES00.TMP"), "archive\r\n");
  auto run = runIn(dir, {"MES00.LOG", "MES00.TMP", "H", "D98/12/01"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.TMP")),
            "archive\r\n" + kCrLf + hMessage(1, "98/11/01"));
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kCrLf + hMessage(2, "98/12/05") + "HP>");
}

// A log without an extension, in a directory whose name has a dot: the stem of its work files
// is the file name with ".TMP" appended, and they lie in the log's own directory; none is left
// there or beside the directory.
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
  EXPECT_EQ(workFilesIn(dir.file("my.logs")), std::vector<std::string>{});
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
