// Whole-program tests of the host's long options: an argument beginning with "--" is never a
// command string. --help and --version are answered and any other is refused, wherever the
// argument stands, before the first call of the library: no file is opened, created or
// replaced.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using checks::DirectoryState;
using checks::stateOf;

const std::string kSynopsis =
    "usage: tabulo \"command string\"...\r\n"
    "       tabulo --help | --version\r\n"
    "  each argument is one command string, one call of TABULO; settings carry over\r\n"
    "  -Tm            header list of a plain-layout log (the default type)\r\n"
    "  -Th            header list of an H-layout log\r\n"
    "  -Ta            insert terminator lines\r\n"
    "  -Td            remove terminator lines\r\n"
    "  -Ti[code]      reply template quoting the message at -F (-Ti62 quotes with >)\r\n"
    "  -Tp            scramble the input; the same -U again unscrambles\r\n"
    "  -I<file>       input file (the log)\r\n"
    "  -O<file>       output file, created anew\r\n"
    "  -S<n>          first message number\r\n"
    "  -E<n>          last message number (-Th)\r\n"
    "  -C<n>          count of messages (-Tm)\r\n"
    "  -P<n>          a \"*\" in column 8 for the messages numbered above n (-Tm)\r\n"
    "  -F<n>          byte offset of the message to quote (-Ti)\r\n"
    "  -U<n>          seed of the scrambling (-Tp)\r\n"
    "  -M             ignored\r\n"
    "  --help         this text\r\n"
    "  --version      the program's name and version\r\n"
    "example: tabulo \"-tm -IMES00.LOG -OMES00.LST\"\r\n";

const std::string kOldList = "a list the user marked\r\n";
// A call that would replace LIST.TXT, and one that would fail in the library.
const std::string kListCall = "-tm -IMES.LOG -OLIST.TXT";
const std::string kFailingCall = "-tq -ONEW.TXT";

// A log and the list of an earlier call, the user's marks in it. The host runs in that
// directory, so that the command strings name files there.
struct Workspace {
  testsupport::TempDir dir;
  Workspace() {
    testsupport::writeFile(dir.file("MES.LOG"), testsupport::generateLog({"--count", "3"}));
    testsupport::writeFile(dir.file("LIST.TXT"), kOldList);
  }
  testsupport::RunResult run(const std::vector<std::string>& args) const {
    testsupport::RunOptions options;
    options.workingDirectory = dir.path();
    return testsupport::runProgram(testsupport::programPath("tabulo"), args, options);
  }
};

// The option alone, first before a call, after one, and between calls.
std::vector<std::vector<std::string>> commandLinesWith(const std::string& option) {
  return {
      {option},
      {option, kListCall},
      {kListCall, option},
      {kListCall, kFailingCall, option},
      {kListCall, option, kFailingCall},
  };
}

std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += " [" + arg + "]";
  return text;
}

TEST(TabuloHostLongOptions, TheCommandStringsWithoutThemReplaceTheList) {
  // The command lines below would replace the list if any call were made.
  Workspace space;
  DirectoryState before = stateOf(space.dir.path());
  testsupport::RunResult result = space.run({kListCall});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(testsupport::readFile(space.dir.file("LIST.TXT")), kOldList);
  EXPECT_NE(stateOf(space.dir.path()), before);
}

TEST(TabuloHostLongOptions, AreAnsweredOrRefusedBeforeAnyCall) {
  struct Case {
    std::string option;
    int status;
    std::string out;
    std::string err;
  };
  auto refused = [](const std::string& option) {
    return Case{option, 2, "", "tabulo: unknown option " + option + "\r\n" + kSynopsis};
  };
  const std::vector<Case> cases = {
      {"--help", 0, kSynopsis, ""},
      {"--version", 0, "tabulo 1.0\r\n", ""},
      refused("--output"),
      refused("--Help"),
      refused("--"),
      // One argument is one command string: this one begins with "--" and is refused whole.
      refused("--help -tm -IMES.LOG -OLIST.TXT"),
      refused("---tm -IMES.LOG -OLIST.TXT"),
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

TEST(TabuloHostLongOptions, TheFirstLongOptionIsTheOneAnswered) {
  Workspace space;
  DirectoryState before = stateOf(space.dir.path());
  testsupport::RunResult help = space.run({kListCall, "--help", "--output"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kSynopsis);
  EXPECT_EQ(help.err, "");
  testsupport::RunResult refused = space.run({"--output", "--version", kListCall});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "tabulo: unknown option --output\r\n" + kSynopsis);
  EXPECT_EQ(stateOf(space.dir.path()), before);
}

TEST(TabuloHostLongOptions, AnAnswerThatCannotBeWrittenIsAFailure) {
  for (std::string option : {"--help", "--version"}) {
    testsupport::RunResult result = testsupport::runProgram(
        "/bin/sh",
        {"-c", "exec \"$0\" \"$@\" > /dev/full", testsupport::programPath("tabulo"), option});
    EXPECT_EQ(result.status, 1) << option;
  }
}

}  // namespace
