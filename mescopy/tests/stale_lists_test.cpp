// Lists made for another version of the MES File: the file was aged since the list was made,
// or this very list already took its messages out of it. They are refused before anything is
// written, whatever the action, the selection and the New MES File; lists that still describe
// the file (it only grew, or the list stopped early) are taken.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using fixtures::Log;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

RunResult mescopy(const std::vector<std::string>& args) {
  return testsupport::runProgram(programPath("mescopy"), args);
}

std::string doesNotFit(const std::string& list, const std::string& mes) {
  return "mescopy: " + list + " was made for another version of " + mes +
         "; make the lists again\r\n";
}

// Thread order: 1, 3 (reply to 1), 4 (reply to 3), 2 (reply to 1), 5, 6 (reply to 5).
const std::vector<fixtures::ThreadLine> kThreads = {{0, 0}, {2, 1}, {3, 2}, {1, 1}, {4, 0}, {5, 1}};

struct Files {
  TempDir dir;
  std::string header = dir.file("MES00.LST");
  std::string thread = dir.file("MES00.THR");
  std::string data = dir.file("MES00.DAT");
  std::string mes = dir.file("MES00.LOG");
  std::string out = dir.file("SAVED.LOG");

  // The log, its header list with the fourth message marked for `action`, and its thread list
  // with the first thread start marked.
  Files(const Log& log, char action, const std::vector<fixtures::ThreadLine>& threads = kThreads) {
    writeFile(mes, log.text);
    writeFile(header, fixtures::headerList(log, std::string("   ") + action + "  "));
    auto files = fixtures::threadFiles(log, threads, std::string(1, action) + "     ");
    writeFile(thread, files.list);
    writeFile(data, files.data);
  }

  // The command line for the switch's selection, writing to `output` (none: standard output,
  // which only selection N can have, since the Data File comes after the New MES File).
  std::vector<std::string> args(const std::string& switchText, const std::string& output) {
    bool withData = switchText[2] != 'N';
    std::vector<std::string> args = {switchText, withData ? thread : header, mes};
    if (!output.empty())
      args.push_back(output);
    if (withData)
      args.push_back(data);
    return args;
  }
};

// What every file of the directory holds, by name.
std::vector<std::pair<std::string, std::string>> contentsOf(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const std::string& name : checks::namesIn(dir.path()))
    contents.emplace_back(name, readFile(dir.file(name)));
  return contents;
}

enum class Output { StandardOutput, NewFile, OldFile, MesFile };

struct StaleCase {
  const char* name;
  const char* switchText;
  Output output;
};

// The case as the test's name shows it.
void PrintTo(const StaleCase& c, std::ostream* out) {
  *out << c.name;
}

class MescopyAgedLog : public ::testing::TestWithParam<StaleCase> {};

TEST_P(MescopyAgedLog, ListsMadeBeforeTheAgeingAreRefused) {
  const StaleCase& c = GetParam();
  Log log = fixtures::sixMessages();
  Files f(log, c.switchText[1]);
  // An ager moved the preamble and the first two messages out and rewrote the log.
  writeFile(f.mes, log.text.substr(log.offsets[2]));
  if (c.output == Output::OldFile)
    writeFile(f.out, "saved before\r\n");
  std::string output = c.output == Output::MesFile          ? f.mes
                       : c.output == Output::StandardOutput ? ""
                                                            : f.out;
  auto before = contentsOf(f.dir);

  RunResult result = mescopy(f.args(c.switchText, output));
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, doesNotFit(c.switchText[2] == 'N' ? f.header : f.data, f.mes));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(contentsOf(f.dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    MescopyStaleLists, MescopyAgedLog,
    ::testing::Values(StaleCase{"CopyHeaderListToStandardOutput", "-CN", Output::StandardOutput},
                      StaleCase{"CopyHeaderListToANewFile", "-CN", Output::NewFile},
                      StaleCase{"CopyHeaderListToAnOldFile", "-CN", Output::OldFile},
                      StaleCase{"CopyThreadListToANewFile", "-CT", Output::NewFile},
                      StaleCase{"CopySubtreesToAnOldFile", "-CC", Output::OldFile},
                      StaleCase{"DeleteHeaderListToStandardOutput", "-DN", Output::StandardOutput},
                      StaleCase{"DeleteHeaderListFromTheLog", "-DN", Output::MesFile},
                      StaleCase{"DeleteThreadListToAnOldFile", "-DT", Output::OldFile},
                      StaleCase{"DeleteSubtreesFromTheLog", "-DC", Output::MesFile},
                      StaleCase{"DeleteSubtreesToANewFile", "-DC", Output::NewFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MescopyAgedLogGrownBack, OffsetsThatNoLongerBeginLinesAreRefused) {
  // Aged, then a capture brought the log back to its old size: the lists' end fits by chance,
  // their messages' offsets do not.
  Log log = fixtures::sixMessages();
  std::string aged = log.text.substr(log.offsets[2]);
  std::string header = "009/109   ABC01239  NEW               Later\r\n";
  std::size_t bodyBytes = log.text.size() - aged.size() - header.size() - 2;
  std::string grown = aged + header + std::string(bodyBytes, 'x') + "\r\n";
  ASSERT_EQ(grown.size(), log.text.size());
  for (const char* switchText : {"-CN", "-DN", "-CT", "-DC"}) {
    Files f(log, switchText[1]);
    writeFile(f.mes, grown);
    auto before = contentsOf(f.dir);
    RunResult result = mescopy(f.args(switchText, f.out));
    EXPECT_EQ(result.status, 3) << switchText;
    EXPECT_EQ(result.err, doesNotFit(switchText[2] == 'N' ? f.header : f.data, f.mes));
    EXPECT_EQ(contentsOf(f.dir), before) << switchText;
  }
}

// Five messages of one length, so that after the second is taken out every offset the list
// uses still begins a line, by chance: only the list's end tells that the file is shorter.
Log messagesOfOneLength() {
  Log log;
  log.text = "Welcome to the host\r\n";
  for (int i = 0; i < 5; ++i) fixtures::addMessage(log, "SATO", "Same", "same body\r\n");
  return log;
}

// The five messages as five threads without replies.
const std::vector<fixtures::ThreadLine> kFiveThreads = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};

class MescopyRerun : public ::testing::TestWithParam<const char*> {};

TEST_P(MescopyRerun, ASecondRunWithTheSameListIsRefused) {
  const std::string switchText = GetParam();
  Log log = messagesOfOneLength();
  Files f(log, 'D', kFiveThreads);
  // Mark the second message alone in each list.
  writeFile(f.header, fixtures::headerList(log, " D   "));
  auto files = fixtures::threadFiles(log, kFiveThreads, " D   ");
  writeFile(f.thread, files.list);
  writeFile(f.data, files.data);
  const std::string afterFirst =
      log.text.substr(0, log.offsets[1]) + log.text.substr(log.offsets[2]);
  // The chance fit: the range's start and end both begin lines of the shorter file.
  ASSERT_EQ(afterFirst[log.offsets[1] - 1], '\n');
  ASSERT_EQ(afterFirst[log.offsets[2] - 1], '\n');

  std::vector<std::string> args = f.args(switchText, f.mes);
  RunResult first = mescopy(args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(readFile(f.mes), afterFirst);
  auto before = contentsOf(f.dir);
  RunResult second = mescopy(args);
  EXPECT_EQ(second.status, 3);
  EXPECT_EQ(second.err, doesNotFit(switchText == "-DN" ? f.header : f.data, f.mes));
  EXPECT_EQ(contentsOf(f.dir), before);
  EXPECT_EQ(readFile(f.mes), afterFirst);
}

INSTANTIATE_TEST_SUITE_P(MescopyStaleLists, MescopyRerun, ::testing::Values("-DN", "-DT", "-DC"),
                         [](const auto& info) { return std::string(info.param).substr(1); });

TEST(MescopyKillAndRerun, NoMessageIsTakenOutTwice) {
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  // A run of -DN onto the log is killed at each call of the calls around its commit in turn,
  // then run again with the same list, as a user would after an interruption. Whether the kill
  // came before the commit (the rerun does the work) or after it (the rerun is refused), the
  // marked message is taken out once and nothing else is.
  Log log = messagesOfOneLength();
  const std::string afterOne = log.text.substr(0, log.offsets[1]) + log.text.substr(log.offsets[2]);
  int refusedReruns = 0, completedReruns = 0;
  for (const char* call :
       {"write", "fsync", "renameat2", "clock_nanosleep", "unlink", "close", "exit_group"}) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(k));
      Files f(log, 'D', kFiveThreads);
      writeFile(f.header, fixtures::headerList(log, " D   "));
      std::vector<std::string> args = {"-DN", f.header, f.mes, f.mes};
      bool killed = false;
      checks::runInjected(programPath("mescopy"), args,
                          {std::string(call) + ":signal=KILL:when=" + std::to_string(k)}, killed);
      if (!killed)
        break;
      RunResult rerun = mescopy(args);
      if (rerun.status == 0) {
        ++completedReruns;
      } else {
        ++refusedReruns;
        EXPECT_EQ(rerun.status, 3);
        EXPECT_EQ(rerun.err, doesNotFit(f.header, f.mes));
      }
      EXPECT_EQ(readFile(f.mes), afterOne);
    }
  }
  // Both kinds of interruption were reached.
  EXPECT_GT(completedReruns, 0);
  EXPECT_GT(refusedReruns, 0);
}

// Two messages a capture appended after the lists were made.
const std::string kCaptured =
    "007/107   ABC01237  NEW               Later\r\n 07    26/12/17 10:37\r\nlater\r\n \x08\r\n"
    "008/108   ABC01238  NEW               Later\r\n 08    26/12/18 10:38\r\nlater\r\n \x08\r\n";

TEST(MescopyFittingLists, ALogThatOnlyGrewStillFitsItsLists) {
  Log log = fixtures::sixMessages();
  for (const char* switchText : {"-CN", "-CT", "-CC"}) {
    Files f(log, 'C');
    writeFile(f.mes, log.text + kCaptured);
    RunResult result = mescopy(f.args(switchText, f.out));
    EXPECT_EQ(result.status, 0) << switchText << result.err;
    // The header list marks the fourth message, the thread list the first thread start: alone
    // (T) or with its thread, the first four messages (C).
    std::string expected =
        std::string(switchText) == "-CN" ? log.messages[3]
        : std::string(switchText) == "-CT"
            ? log.messages[0]
            : log.messages[0] + log.messages[1] + log.messages[2] + log.messages[3];
    EXPECT_EQ(readFile(f.out), expected) << switchText;
  }
  Files f(log, 'D');
  writeFile(f.mes, log.text + kCaptured);
  RunResult result = mescopy(f.args("-DN", f.mes));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.mes),
            log.text.substr(0, log.offsets[3]) + log.text.substr(log.offsets[4]) + kCaptured);
}

TEST(MescopyFittingLists, AListThatStoppedBeforeTheEndFits) {
  // A header list of the first three messages only: its closing line carries the offset of
  // the fourth, where the list stopped.
  Log log = fixtures::sixMessages();
  Files f(log, 'D');
  std::vector<std::string> lines = testsupport::linesOf(fixtures::headerList(log, " D    "));
  lines.resize(4);
  lines.push_back(fixtures::closingLine(log.offsets[3]));
  writeFile(f.header, testsupport::joined(lines));
  RunResult result = mescopy(f.args("-DN", f.mes));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.mes), log.text.substr(0, log.offsets[1]) + log.text.substr(log.offsets[2]));
}

}  // namespace
