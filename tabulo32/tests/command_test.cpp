// The command string, the messages and the return codes, through the host program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "log_fixture.h"

namespace {

using namespace tabulo32test;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Each test hands whole command strings to the host program and holds its exit status, its error
// text and the files left in a fresh directory to exact values. An expected error is put together
// in order: this prefix, a Shift-JIS message, the text at fault and a CR, then a plain-words line
// ending in CR LF. Commands given together in one runTabulo call run in turn, and settings of an
// earlier one hold for a later one.
const std::string kPrefix = "\r\x1bT\a";
// パラメータの形式が違います。
const std::string kNotAnOption =
    "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xcc\x8c\x60\x8e\xae\x82\xaa\x88\xe1\x82\xa2"
    "\x82\xdc\x82\xb7\x81\x42";
// 未定義のパラメータです。
const std::string kUnknownOption =
    "\x96\xa2\x92\xe8\x8b\x60\x82\xcc\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xc5\x82\xb7"
    "\x81\x42";
// ファイルが開けません。
const std::string kCannotOpen =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// パラメータに誤りがありあます。:-t
const std::string kBadType =
    "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xc9\x8c\xeb\x82\xe8\x82\xaa\x82\xa0\x82\xe8"
    "\x82\xa0\x82\xdc\x82\xb7\x81\x42:-t";

// The plain-words lines that follow the library's own messages.
std::string kUnknown(const std::string& option) {
  // The option is the whole word as the command gave it, so "-X\t-Y" is reported as one option,
  // tab included.
  return "tabulo32: " + option + ": unknown option\r\n";
}
// The expected option has a capital T whatever the command wrote, while the letter after it keeps
// its case: "-tz" is reported as "-Tz".
std::string kUnknownType(const std::string& option) {
  return "tabulo32: " + option + ": unknown type; the types are m, h, a, d, i and p\r\n";
}

// Both command and err go through expand before use. err is the complete error text, so an empty
// one means that the call must print nothing.
struct MessageCase {
  std::string command;  // "%D" stands for the test's directory
  int status;
  std::string err;
};

// The search starts again at the front after each replacement, so dir must not itself contain "%D"
// or the loop would not end.
std::string expand(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir);
  return text;
}

// None of these calls writes L: each fails before its job, or names no output. A failing call
// leaves L as it was, missing or not, also when -O named it before the failure.
TEST(Tabulo32Command, MessagesAndReturnCodes) {
  // Status 2 is an unknown option, 3 a word that is no option, 4 an unknown type and 1 an output
  // that cannot be opened. A missing input is reported but still ends with 0. Only the first bad
  // word is named: "abc -X" gives 3 and no line about -X. The case "-T" expects a NUL where the
  // type letter would stand; it is built with a count because a NUL in a plain literal would end
  // the string there.
  const MessageCase cases[] = {
      {"-X -O%D/L", 2, kPrefix + kUnknownOption + ": -X\r" + kUnknown("-X")},
      {"-O%D/L -x5", 2, kPrefix + kUnknownOption + ": -x5\r" + kUnknown("-x5")},
      {"-", 2, kPrefix + kUnknownOption + ": -\r" + kUnknown("-")},
      {"-O%D/L abc -X", 3,
       kPrefix + kNotAnOption + ": abc\r" +
           "tabulo32: abc: not an option; each option begins with \"-\"\r\n"},
      {"-tm\t-X", 0, ""},  // a tab is no separator
      {"-X\t-Y", 2, kPrefix + kUnknownOption + ": -X\t-Y\r" + kUnknown("-X\t-Y")},
      {"-tm -I%D/missing", 0,
       kPrefix + kCannotOpen + ": %D/missing\r" +
           "tabulo32: %D/missing: No such file or directory\r\n"},
      {"-O%D/no/such/dir/L", 1,
       kPrefix + kCannotOpen + ": %D/no/such/dir/L\r" +
           "tabulo32: %D/no/such/dir/L: No such file or directory\r\n"},
      {"-O%D/N/", 1, kPrefix + kCannotOpen + ": %D/N/\r" + "tabulo32: %D/N/: Is a directory\r\n"},
      {"-O", 1, kPrefix + kCannotOpen + ": \r" + "tabulo32: -O: no file named\r\n"},
      {"-tz -O%D/L", 4, kBadType + "z\r" + kUnknownType("-Tz")},
      {"-TQ -O%D/L", 4, kBadType + "Q\r" + kUnknownType("-TQ")},
      {"-T -O%D/L", 4, kBadType + std::string(1, '\0') + "\r" + kUnknownType("-T")},
      {"   -M   -m  -mAnything  ", 0, ""},
      {"", 0, ""},
  };
  for (const MessageCase& c : cases) {
    // Without L the run shows that a failing call creates no file; with L it shows that the old
    // list is neither emptied nor replaced.
    for (bool outputExists : {false, true}) {
      TempDir dir;
      if (outputExists)
        writeFile(dir.file("L"), "a list the user marked\r\n");
      auto result = runTabulo({expand(c.command, dir.path())});
      EXPECT_EQ(result.status, c.status) << c.command;
      EXPECT_EQ(result.err, expand(c.err, dir.path())) << c.command;
      EXPECT_EQ(result.out, "") << c.command;
      EXPECT_EQ(fileExists(dir.file("L")), outputExists) << c.command;
      if (outputExists) {
        EXPECT_EQ(readFile(dir.file("L")), "a list the user marked\r\n") << c.command;
      }
      // The count also catches a file left under another name, which the checks on L would miss.
      EXPECT_EQ(namesIn(dir.path()).size(), outputExists ? 1u : 0u) << c.command;
    }
  }
}

// The second command fails with status 2 and that becomes the status of the whole run. A exists
// because the first command had finished by then; B is missing because the third was not started.
TEST(Tabulo32Host, UsageWithoutArgumentsAndStopsAtTheFirstFailure) {
  auto usage = runTabulo({});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: tabulo"), std::string::npos);

  TempDir dir;
  auto stopped = runTabulo({"-O" + dir.file("A"), "-q", "-O" + dir.file("B")});
  EXPECT_EQ(stopped.status, 2);
  EXPECT_TRUE(fileExists(dir.file("A")));
  EXPECT_FALSE(fileExists(dir.file("B")));
}

TEST(Tabulo32Command, SettingsCarryOverToTheNextCall) {
  TempDir dir;
  std::string log = hHeader("001", "a") + "\r\nx\r\ny\r\n";
  writeFile(dir.file("LOG"), log);
  // The second call names no type: it keeps type h of the first.
  auto result = runTabulo({"-tH -I" + dir.file("LOG") + " -O" + dir.file("L1"),
                           "-I" + dir.file("LOG") + " -O" + dir.file("L2")});
  ASSERT_EQ(result.status, 0);
  // Neither the subject nor the body holds a reference, so that column stays blank. The closing
  // line depends on the size of the log in bytes.
  std::string expected =
      kFirstLine + "00000000 001     01/02 12:34 ABC01234 a\r\n" + closingLine(log.size());
  EXPECT_EQ(readFile(dir.file("L1")), expected);
  EXPECT_EQ(readFile(dir.file("L2")), expected);
}

TEST(Tabulo32Command, TakesLongPathsAndCommandsOfManyWords) {
  TempDir dir;
  std::string deep = dir.path();
  // Six levels of 61 bytes add 366 bytes to the path while each name stays short enough for the
  // file system. create_directory makes one level at a time, so the parent has to exist before the
  // next step.
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(deep));
  }
  std::string log = threeDigitHeader("001", "N", "S") + "\r\n" + dateLine() + "\r\n";
  writeFile(deep + "/MES.LOG", log);
  std::string command;
  // Three bytes for each of 300 words give 900; the two long paths take the command well past the
  // 1000 bytes asserted below.
  for (int i = 0; i < 300; ++i) command += "-M ";
  command += "-I" + deep + "/MES.LOG -O" + deep + "/LIST";
  ASSERT_GT(command.size(), 1000u);
  auto result = runTabulo({command});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(deep + "/LIST"),
            kFirstLine + "00000000 00001       N                S\r\n" + closingLine(log.size()));
  // The message names a long path whole.
  auto missing = runTabulo({"-I" + deep + "/none"});
  EXPECT_EQ(missing.err, kPrefix + kCannotOpen + ": " + deep + "/none\r" + "tabulo32: " + deep +
                             "/none: No such file or directory\r\n");
}

TEST(Tabulo32Command, AnOutputThatIsTheInputIsRefusedAndTheLogKept) {
  TempDir dir;
  std::string log = threeDigitHeader("001", "N", "S") + "\r\n" + dateLine() + "\r\n";
  writeFile(dir.file("LOG"), log);
  ASSERT_EQ(::symlink(dir.file("LOG").c_str(), dir.file("ALIAS").c_str()), 0);
  // The first command names the log itself, the second reaches it through a link and gives -O
  // before -I. The refusal must therefore depend neither on equal path texts nor on the order of
  // the options.
  for (std::string command : {"-tm -I" + dir.file("LOG") + " -O" + dir.file("LOG"),
                              "-ta -O" + dir.file("ALIAS") + " -I" + dir.file("LOG")}) {
    auto result = runTabulo({command});
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_NE(result.err.find(kCannotOpen), std::string::npos) << command;
    // The character at index 2 is the type letter, which tells the two commands apart: "-tm" goes
    // with LOG and "-ta" with ALIAS. The message names the path as -O gave it, not the file behind
    // the link.
    EXPECT_NE(result.err.find("tabulo32: " + dir.file(command[2] == 'm' ? "LOG" : "ALIAS") +
                              ": is the input of this call; refused, the file is kept\r\n"),
              std::string::npos)
        << command;
    EXPECT_EQ(readFile(dir.file("LOG")), log) << command;
  }
}

TEST(Tabulo32Command, ReadFailureOfTheInputIsNoSuccess) {
  // /proc/self/mem opens as a regular file of the reading process, and its first page cannot
  // be read. The failed read leaves the output as it was.
  for (bool outputExists : {false, true}) {
    TempDir dir;
    if (outputExists)
      writeFile(dir.file("L"), "old\r\n");
    auto result = runTabulo({"-tm -I/proc/self/mem -O" + dir.file("L")});
    EXPECT_EQ(result.status, 1);
    // The message is the one for a file that cannot be opened, although here the read fails;
    // unlike a missing input, this ends with status 1.
    EXPECT_EQ(result.err, kPrefix + kCannotOpen + ": /proc/self/mem\r" +
                              "tabulo32: /proc/self/mem: Input/output error\r\n");
    // An empty text is expected for a missing L too, so only the count of names on the next line
    // tells a missing file from an empty one.
    EXPECT_EQ(readFile(dir.file("L")), outputExists ? "old\r\n" : "");
    EXPECT_EQ(namesIn(dir.path()).size(), outputExists ? 1u : 0u);
  }
}

}  // namespace
