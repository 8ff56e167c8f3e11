// What a person at a UTF-8 terminal sees of every program, and that a pipe still gets the
// very bytes it always got: each case runs once into pipes and once under a pseudo-terminal
// with LC_ALL=C.UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/terminal_runner.h"

namespace {

using testsupport::programPath;
using testsupport::runInTerminal;
using testsupport::runProgram;
using testsupport::TempDir;

// Which standard streams the terminal gets; the others go to pipes.
enum class OnTerminal { both, outputOnly, errorOnly };

struct TerminalCase {
  const char* what;
  std::string program;
  std::vector<std::string> args;  // "%D" stands for the test's directory
  OnTerminal onTerminal;
  int status;
  std::string pipeOut;       // standard output into a pipe, whole (or how it begins, below)
  std::string pipeErrStart;  // how standard error into a pipe begins ("" : it is empty)
  std::string screenStart;   // how the terminal's screen begins
  bool screenWhole;          // the screen is screenStart and nothing more
  bool pipeOutWhole = true;  // false: pipeOut is how standard output begins
};

std::string expand(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir);
  return text;
}

std::vector<std::string> expand(std::vector<std::string> args, const std::string& dir) {
  for (std::string& arg : args) arg = expand(arg, dir);
  return args;
}

bool isUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || at + length > text.size())
      return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
        return false;
    }
    at += length;
  }
  return true;
}

// Every CR on the screen is the terminal's own, before a LF: no message can be overwritten.
bool everyReturnEndsALine(const std::string& screen) {
  for (std::size_t at = screen.find('\r'); at != std::string::npos;
       at = screen.find('\r', at + 1)) {
    if (at + 1 == screen.size() || screen[at + 1] != '\n')
      return false;
  }
  return true;
}

// The bytes a terminal shows for bytes written unchanged: it sends each LF as CR LF.
std::string asTerminalShowsIt(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\n')
      shown.push_back('\r');
    shown.push_back(c);
  }
  return shown;
}

const std::string kUtf8Locale = "C.UTF-8";

// 発言, 未設定, ファイルがオープンできません, ファイルが開けません。, 未定義のパラメータです。
const std::string kRemarkSjis = "\x94\xad\x8c\xbe";
const std::string kUnsetSjis = "\x96\xa2\x90\xdd\x92\xe8";
const std::string kCannotOpenSjis =
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x83I\x81[\x83v\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9"
    "\x82\xf1";
const std::string kTabuloCannotOpenSjis =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42";
const std::string kUnknownOptionSjis =
    "\x96\xa2\x92\xe8\x8b\x60\x82\xcc\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xc5\x82\xb7"
    "\x81\x42";
const std::string kFraming = "\r\x1bT\a";

const std::string kSummary = "19/12/02=00001 20/01/31=00003     3";

TEST(Terminal, EveryProgramSpeaksUtf8ToTheTerminalAndKeepsItsBytesForPipes) {
  if (!testsupport::hasLocale(kUtf8Locale))
    GTEST_SKIP() << "the system has no " << kUtf8Locale << " locale (see locale -a)";
  TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"),
                         testsupport::generateLog({"--count", "3", "--today", "2020-01-31"}));
  const TerminalCase cases[] = {
      {"logfold's summary",
       "logfold",
       {"%D/MES00.LOG"},
       OnTerminal::both,
       0,
       kSummary + kRemarkSjis + "      708byte\r\n",
       "",
       kSummary + "\xe7\x99\xba\xe8\xa8\x80      708byte\r\n",
       true},
      {"logfold's configuration value on a terminal, its message into a pipe",
       "logfold",
       {"%D/MES00.LOG", "-R"},
       OnTerminal::outputOnly,
       255,
       kUnsetSjis + "\r\n",
       "logfold: ",
       "\xe6\x9c\xaa\xe8\xa8\xad\xe5\xae\x9a\r\n",
       true},
      {"logfold's version without a line end gets one",
       "logfold",
       {},
       OnTerminal::both,
       255,
       "version 0.40",
       "",
       "version 0.40\r\n",
       true},
      {"ageoff's open error",
       "ageoff",
       {"%D/NOPE.LOG", "%D/ARC"},
       OnTerminal::both,
       1,
       "Error:" + kCannotOpenSjis + "\r\n",
       "ageoff: %D/NOPE.LOG: ",
       "Error:\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\x8c\xe3\x82\xaa\xe3\x83"
       "\xbc\xe3\x83\x97\xe3\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93"
       "\r\n",
       false},
      {"mescopy's open error",
       "mescopy",
       {"-CN", "%D/NOPE.LST", "%D/NOPE.LOG"},
       OnTerminal::errorOnly,
       3,
       "",
       "0:Can't open Title File.\r\n",
       "0:Can't open Title File.\r\n",
       false},
      {"threadix's usage gets a line end before the next message",
       "threadix",
       {},
       OnTerminal::both,
       1,
       "threadix(v1.80) -Sort nothing ,max6550",
       "threadix: ",
       "threadix(v1.80) -Sort nothing ,max6550\r\nthreadix: ",
       false},
      {"tabulo --help",
       "tabulo",
       {"--help"},
       OnTerminal::both,
       0,
       "usage: tabulo \"command string\"...\r\n       tabulo --help | --version\r\n",
       "",
       "usage: tabulo \"command string\"...\r\n       tabulo --help | --version\r\n",
       false,
       false},
      {"tabulo's framed message stays on the screen",
       "tabulo",
       {"-tm -I%D/NOPE.LOG -O%D/out.lst"},
       OnTerminal::both,
       0,
       "",
       kFraming + kTabuloCannotOpenSjis +
           ": %D/NOPE.LOG\rtabulo32: %D/NOPE.LOG: "
           "No such file or directory\r\n",
       "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\x8c\xe9\x96\x8b\xe3\x81\x91\xe3"
       "\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82: %D/NOPE.LOG\r\ntabulo32: %D/NOPE.LOG: "
       "No such file or directory\r\n",
       true},
      {"tabulo's message for an unknown option",
       "tabulo",
       {"-X"},
       OnTerminal::errorOnly,
       2,
       "",
       kFraming + kUnknownOptionSjis + ": -X\rtabulo32: -X: unknown option\r\n",
       "\xe6\x9c\xaa\xe5\xae\x9a\xe7\xbe\xa9\xe3\x81\xae\xe3\x83\x91\xe3\x83\xa9\xe3\x83\xa1\xe3"
       "\x83\xbc\xe3\x82\xbf\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82: -X\r\ntabulo32: -X: unknown "
       "option\r\n",
       true},
  };
  for (const TerminalCase& c : cases) {
    std::vector<std::string> args = expand(c.args, dir.path());
    std::filesystem::remove(dir.file("out.lst"));
    // No configuration file: logfold -R says so and shows the value as unset.
    testsupport::RunOptions run;
    run.environment = {{"LOGFOLD_CFG", dir.file("logfold.CFG")}};
    auto piped = runProgram(programPath(c.program), args, run);
    EXPECT_EQ(piped.status, c.status) << c.what;
    std::string outStart = expand(c.pipeOut, dir.path());
    EXPECT_EQ(c.pipeOutWhole ? piped.out : piped.out.substr(0, outStart.size()), outStart)
        << c.what;
    std::string errStart = expand(c.pipeErrStart, dir.path());
    if (errStart.empty()) {
      EXPECT_EQ(piped.err, "") << c.what;
    } else {
      EXPECT_EQ(piped.err.substr(0, errStart.size()), errStart) << c.what;
    }

    std::filesystem::remove(dir.file("out.lst"));
    testsupport::TerminalOptions options;
    options.run = run;
    options.run.environment.push_back({"LC_ALL", kUtf8Locale});
    options.outputIsTerminal = c.onTerminal != OnTerminal::errorOnly;
    options.errorIsTerminal = c.onTerminal != OnTerminal::outputOnly;
    auto shown = runInTerminal(programPath(c.program), args, options);
    EXPECT_EQ(shown.status, c.status) << c.what;
    std::string screenStart = expand(c.screenStart, dir.path());
    if (c.screenWhole) {
      EXPECT_EQ(shown.screen, screenStart) << c.what;
    } else {
      EXPECT_EQ(shown.screen.substr(0, screenStart.size()), screenStart) << c.what;
    }
    EXPECT_TRUE(isUtf8(shown.screen)) << c.what << ": " << shown.screen;
    EXPECT_TRUE(everyReturnEndsALine(shown.screen)) << c.what << ": " << shown.screen;
    EXPECT_EQ(shown.screen.find_first_of("\x1b\a"), std::string::npos) << c.what;
    EXPECT_TRUE(shown.screen.ends_with("\r\n")) << c.what << ": " << shown.screen;
    // Plain ASCII lines ended by CR LF look the same either way.
    if (!c.pipeOutWhole) {
      EXPECT_EQ(shown.screen, piped.out) << c.what;
    }
    // The stream that is no terminal gets exactly what a pipe gets.
    if (!options.outputIsTerminal) {
      EXPECT_EQ(shown.out, piped.out) << c.what;
    }
    if (!options.errorIsTerminal) {
      EXPECT_EQ(shown.err, piped.err) << c.what;
    }
  }
}

// A terminal whose locale is Shift-JIS, or one whose character set the system cannot name,
// gets the bytes unchanged, as a pipe does; so does a program's output when LC_ALL names no
// character set.
TEST(Terminal, AShiftJisTerminalGetsTheBytesUnchanged) {
  TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"),
                         testsupport::generateLog({"--count", "3", "--today", "2020-01-31"}));
  const std::string log = dir.file("MES00.LOG");
  auto piped = runProgram(programPath("logfold"), {log});
  ASSERT_EQ(piped.out, kSummary + kRemarkSjis + "      708byte\r\n");
  for (const char* locale : {"ja_JP.SJIS", "ja_JP.Shift_JIS", "ja_JP.CP932"}) {
    testsupport::TerminalOptions options;
    options.run.environment = {{"LC_ALL", locale}};
    auto shown = runInTerminal(programPath("logfold"), {log}, options);
    EXPECT_EQ(shown.status, 0) << locale;
    EXPECT_EQ(shown.screen, asTerminalShowsIt(piped.out)) << locale;
  }
}

// A file name is shown as the user typed it: on a Linux system names are in the locale's
// character set, so the plain-words line of a failure gives the name to the terminal
// unconverted, between its converted parts, also for the library's lines under its host.
TEST(Terminal, FileNamesInFailureLinesAreShownAsTyped) {
  if (!testsupport::hasLocale(kUtf8Locale))
    GTEST_SKIP() << "the system has no " << kUtf8Locale << " locale (see locale -a)";
  TempDir dir;
  const std::string folder = dir.file("\xe6\x97\xa5\xe6\x9c\xac");  // 日本 in UTF-8
  std::filesystem::create_directories(folder);
  struct NameCase {
    std::string program;
    std::vector<std::string> args;
    std::string line;  // the failure line as the terminal shows it
  };
  const NameCase cases[] = {
      {"mescopy",
       {"-CN", folder + "/NOPE.LST", folder + "/NOPE.LOG"},
       "mescopy: " + folder + "/NOPE.LST: No such file or directory\r\n"},
      {"logfold",
       {folder + "/NOPE.LOG", folder + "/NOPE.ALL", "C1"},
       "logfold: " + folder + "/NOPE.LOG: No such file or directory\r\n"},
      {"tabulo",
       {"-tm -I" + folder + "/NOPE.LOG -O" + folder + "/out.lst"},
       "tabulo32: " + folder + "/NOPE.LOG: No such file or directory\r\n"},
  };
  for (const NameCase& c : cases) {
    testsupport::TerminalOptions options;
    options.run.environment = {{"LC_ALL", kUtf8Locale}, {"LOGFOLD_CFG", dir.file("logfold.CFG")}};
    options.outputIsTerminal = false;
    options.errorIsTerminal = true;
    auto shown = runInTerminal(programPath(c.program), c.args, options);
    EXPECT_NE(shown.screen.find(c.line), std::string::npos) << c.program << ": " << shown.screen;
    EXPECT_TRUE(isUtf8(shown.screen)) << c.program << ": " << shown.screen;
  }
}

}  // namespace
