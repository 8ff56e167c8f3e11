// Whole-program tests of the long options: --help and --version are answered and any other
// argument beginning with "--" is refused, wherever it stands on the command line, before any
// file is opened, created or replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>

#include "list_fixtures.h"
#include "support/file_checks.h"

namespace threadix_test {
namespace {

using checks::DirectoryState;
using checks::stateOf;

const std::string kSynopsis =
    "usage: threadix [-SM] headerlist threadlist datafile workfolder [threadnumber]\r\n"
    "       threadix --help | --version\r\n"
    "  headerlist     the header list that tabulo wrote (MES00.LST)\r\n"
    "  threadlist     written: the messages drawn as reply trees, mark in column 0\r\n"
    "  datafile       written: byte range, list line and level of each message\r\n"
    "  workfolder     where the work files go, with its trailing \"/\" (./ or /tmp/)\r\n"
    "  threadnumber   list only this message and its replies (default: all threads)\r\n"
    "  -S             keep the header list's order and repeated numbers (no sort)\r\n"
    "  -M             with threadnumber: the whole thread, from its first message\r\n"
    "  --help         this text\r\n"
    "  --version      the program's name and version\r\n"
    "example: threadix MES00.LST MES00.THR MES00.THD ./\r\n";

const std::string kOldThreadList = "  a thread list the user marked\r\nC 00001 user text\r\n";
const std::string kOldDataFile = "\r\n00000000 00000100 00000 000\r\n";

// A header list beside the outputs of an earlier run, the user's marks in the thread list.
// The program runs in that directory and is given names relative to it, so that an argument
// taken for a file would name one there.
struct Workspace {
  testsupport::TempDir dir;
  Workspace() {
    std::vector<Message> messages(3);
    for (std::uint32_t n = 1; n <= 3; ++n) messages[n - 1].number = n;
    messages[2].reply = 1;
    testsupport::writeFile(dir.file("LIST.TXT"), plainList(messages));
    testsupport::writeFile(dir.file("THREAD.TXT"), kOldThreadList);
    testsupport::writeFile(dir.file("THREAD.DAT"), kOldDataFile);
  }
  testsupport::RunResult run(const std::vector<std::string>& args) const {
    testsupport::RunOptions options;
    options.workingDirectory = dir.path();
    return testsupport::runProgram(testsupport::programPath("threadix"), args, options);
  }
};

const std::vector<std::string> kFiles = {"LIST.TXT", "THREAD.TXT", "THREAD.DAT", "./"};

// The option alone, in the place of each argument of a valid command line, after a complete
// one (with and without a switch), and after one with an argument too many.
std::vector<std::vector<std::string>> commandLinesWith(const std::string& option) {
  std::vector<std::vector<std::string>> lines = {{option}};
  std::vector<std::string> full = kFiles;
  full.push_back("1");
  for (std::size_t at = 0; at < full.size(); ++at) {
    std::vector<std::string> line = full;
    line[at] = option;
    lines.push_back(line);
  }
  std::vector<std::string> switched = {"-S"};
  switched.insert(switched.end(), kFiles.begin(), kFiles.end());
  lines.push_back(switched);
  lines.back().push_back(option);
  lines.push_back({"-M", "LIST.TXT", option, "THREAD.DAT", "./", "1"});
  lines.push_back(full);
  lines.back().insert(lines.back().end(), {"extra", option});
  return lines;
}

std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += " " + arg;
  return text;
}

TEST(ThreadixLongOptions, TheCommandLineWithoutThemReplacesTheOutputs) {
  // The command lines below would replace the outputs if the option were taken for anything.
  Workspace space;
  DirectoryState before = stateOf(space.dir.path());
  testsupport::RunResult result = space.run({"LIST.TXT", "THREAD.TXT", "THREAD.DAT", "./", "1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(testsupport::readFile(space.dir.file("THREAD.TXT")), kOldThreadList);
  EXPECT_NE(stateOf(space.dir.path()), before);
}

TEST(ThreadixLongOptions, AreAnsweredOrRefusedBeforeAnyFileIsTouched) {
  struct Case {
    std::string option;
    int status;
    std::string out;
    std::string err;
  };
  auto refused = [](const std::string& option) {
    return Case{option, 2, "", "threadix: unknown option " + option + "\r\n" + kSynopsis};
  };
  const std::vector<Case> cases = {
      {"--help", 0, kSynopsis, ""},
      {"--version", 0, "threadix 1.80\r\n", ""},
      refused("--sort"),
      refused("--HELP"),
      refused("--"),
      refused("--help=all"),
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args : commandLinesWith(c.option)) {
      Workspace space;
      DirectoryState before = stateOf(space.dir.path());
      testsupport::RunResult result = space.run(args);
      EXPECT_EQ(result.status, c.status) << shown(args);
      EXPECT_EQ(result.out, c.out) << shown(args);
      EXPECT_EQ(result.err, c.err) << shown(args);
      EXPECT_EQ(stateOf(space.dir.path()), before) << shown(args);
    }
  }
}

TEST(ThreadixLongOptions, TheFirstLongOptionIsTheOneAnswered) {
  Workspace space;
  DirectoryState before = stateOf(space.dir.path());
  testsupport::RunResult help = space.run({"--help", "--sort", "LIST.TXT"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kSynopsis);
  testsupport::RunResult refused = space.run({"LIST.TXT", "--sort", "--version"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "threadix: unknown option --sort\r\n" + kSynopsis);
  EXPECT_EQ(stateOf(space.dir.path()), before);
}

TEST(ThreadixLongOptions, AnAnswerThatCannotBeWrittenIsAFailure) {
  Workspace space;
  for (std::string option : {"--help", "--version"}) {
    testsupport::RunResult result = testsupport::runProgram(
        "/bin/sh",
        {"-c", "exec \"$0\" \"$@\" > /dev/full", testsupport::programPath("threadix"), option});
    EXPECT_EQ(result.status, 1) << option;
  }
}

TEST(ThreadixLongOptions, ASingleDashStaysTheSwitch) {
  // "-" and letters other than S and M is a valid switch that changes nothing.
  Workspace space;
  testsupport::RunResult result =
      space.run({"-help", "LIST.TXT", "THREAD.TXT", "THREAD.DAT", "./"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(splitLines(testsupport::readFile(space.dir.file("THREAD.TXT"))).size(), 4u);
}

}  // namespace
}  // namespace threadix_test
