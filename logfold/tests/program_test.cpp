// Whole-program tests of logfold's command line and summary: the version line, the long options,
// the error texts, the first-header search, and the summary line of a log of each layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "message_starts.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kMessages = "\x94\xad\x8c\xbe";  // 発言

testsupport::RunOptions withConfig(const std::string& path) {
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", path}};
  return options;
}

testsupport::RunResult logfold(const std::vector<std::string>& args,
                               const testsupport::RunOptions& options = {}) {
  return runProgram(testsupport::programPath("logfold"), args, options);
}

TEST(LogfoldProgram, VersionWithoutArguments) {
  auto result = logfold({});
  EXPECT_EQ(result.out, "version 0.40");
  EXPECT_EQ(result.status, 255);
}

// The help text; its last line names the configuration file of the run.
std::string usage(const std::string& configuration) {
  return "usage: logfold log\r\n"
         "       logfold [--dry-run] [--verbose] log archive [item ...]\r\n"
         "       logfold [--dry-run] [--verbose] log -S\r\n"
         "       logfold directory -L[SGD]\r\n"
         "       logfold log -W[D] [value ...]\r\n"
         "       logfold log -R[D]\r\n"
         "       logfold --help | --version\r\n"
         "  log            print the log's summary: first and last message, count, bytes\r\n"
         "  log archive    move the oldest messages of log to the end of archive, by the\r\n"
         "                 items given, else by the configuration file (LOGFOLD_CFG)\r\n"
         "items:\r\n"
         "  S<bytes>       keep at most so many bytes in the log (S100K, S1.5M)\r\n"
         "  C<count>       keep at most so many messages\r\n"
         "  T<days>        move the messages dated T days ago or earlier (T31: older\r\n"
         "                 than 30 days, as ageoff d30)\r\n"
         "  N<number>      move the messages numbered below N\r\n"
         "  D              drop the selected messages instead of archiving them\r\n"
         "  B              the log holds its newest messages first\r\n"
         "switches:\r\n"
         "  -S             sort the log by message number, each number once\r\n"
         "  -L[SGD]        list the directory's files; G: the stems of its *.LOG files,\r\n"
         "                 D: its subdirectories; S: sorted\r\n"
         "  -W, -WD        write the configuration entry of log (D: of its directory)\r\n"
         "  -R, -RD        print the configuration entry of log (D: of its directory)\r\n"
         "  --dry-run      aging and -S: say on standard error what the run would do, and\r\n"
         "                 change nothing\r\n"
         "  --verbose      aging and -S: say on standard error what the run did\r\n"
         "  --help         this text\r\n"
         "  --version      the program's name and version\r\n"
         "example: logfold MES00.LOG MES00.ALL S100K C300 T31\r\n"
         "configuration file: " +
         configuration + " (LOGFOLD_CFG)\r\n";
}

// An argument beginning with "--", wherever it stands, is answered or refused before any file
// is opened: the log (here a FIFO, which a run that opened it would wait on or refuse), the
// archive and the configuration file stay as they were, and no message moves. --dry-run and
// --verbose are logfold's own: taken out wherever they stand, they never make the run refuse
// another long option, and a dry run changes nothing either.
TEST(LogfoldProgram, LongOptionsBeforeAnyFile) {
  TempDir dir;
  const std::string log = "  123 ABC01234  95/01/02 x\r\nbody\r\n  124 ABC01234  95/01/03 y\r\n";
  const std::string cfg = dir.file("LOGFOLD.CFG");
  writeFile(dir.file("MES00.LOG"), log);
  checks::makeFifo(dir.file("FIFO.LOG"));
  const std::string kUsage = usage(cfg);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string mes = dir.file("MES00.LOG");
  const std::string all = dir.file("MES00.ALL");
  const Case cases[] = {
      {{"--help"}, 0, kUsage, ""},
      {{"--version"}, 0, "logfold 0.40\r\n", ""},
      {{mes, "--help"}, 0, kUsage, ""},
      {{mes, all, "--help"}, 0, kUsage, ""},
      {{mes, all, "C0", "T0", "--help"}, 0, kUsage, ""},
      {{mes, all, "C0", "--version"}, 0, "logfold 0.40\r\n", ""},
      {{dir.file("FIFO.LOG"), all, "C0", "--help"}, 0, kUsage, ""},
      {{dir.file("FIFO.LOG"), "--version"}, 0, "logfold 0.40\r\n", ""},
      {{mes, "-S", "--help"}, 0, kUsage, ""},
      {{dir.path(), "-L", "--help"}, 0, kUsage, ""},
      {{mes, "-W", "C1", "--help"}, 0, kUsage, ""},
      {{mes, "-R", "--version"}, 0, "logfold 0.40\r\n", ""},
      // --dry-run and --verbose are taken out first.
      {{mes, all, "--help", "--dry-run"}, 0, kUsage, ""},
      {{mes, all, "--dry-run", "--help"}, 0, kUsage, ""},
      {{mes, "--verbose", all, "C0", "--x"}, 2, "", "logfold: unknown option --x\r\n" + kUsage},
      {{mes, all, "--dry-run"},
       255,
       "non .CFGfile err\r\n",
       "logfold: " + cfg +
           ": No such file or directory (named by LOGFOLD_CFG; run logfold -W to create it)\r\n"},
      {{mes, all, "C0", "--dry-run"},
       0,
       "",
       mes + ": would move 2 of 2 messages (62 bytes) to " + all + ", keeping 0\r\n"},
      {{"--dry-run", "--verbose", mes, all, "C1", "T99999"},
       0,
       "",
       mes + ": would move 1 of 2 messages (34 bytes) to " + all + ", keeping 1\r\n"},
      {{dir.file("FIFO.LOG"), all, "C0", "--dry-run"},
       255,
       "non file err\r\n",
       "logfold: " + dir.file("FIFO.LOG") +
           ": not a regular file (a device, FIFO, socket or directory); refused\r\n"},
      {{"--dry-run"}, 255, "version 0.40", ""},
      {{mes, "-S", "--verbose"},
       0,
       "",
       mes + ": left 2 messages as they are (already in order, each number once)\r\n"},
      {{mes, "-S", "--dry-run"},
       0,
       "",
       mes + ": would leave 2 messages as they are (already in order, each number once)\r\n"},
      {{mes, "-W", "C1", "--dry-run"},
       2,
       "",
       "logfold: --dry-run: only an aging run or -S can be tried; -W and -WD were not run\r\n"},
      {{mes, "-W", "C1", "--x"}, 2, "", "logfold: unknown option --x\r\n" + kUsage},
      {{mes, all, "--HELP"}, 2, "", "logfold: unknown option --HELP\r\n" + kUsage},
      {{mes, all, "--"}, 2, "", "logfold: unknown option --\r\n" + kUsage},
  };
  for (const Case& c : cases) {
    // Bounded: a run that opened the FIFO would wait on it.
    std::vector<std::string> bounded = {"60", testsupport::programPath("logfold")};
    bounded.insert(bounded.end(), c.args.begin(), c.args.end());
    auto result = runProgram("/usr/bin/timeout", bounded, withConfig(cfg));
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.out, c.out) << what;
    EXPECT_EQ(result.err, c.err) << what;
    EXPECT_EQ(readFile(mes), log) << what;
    EXPECT_TRUE(messagestarts::noMessageLost({log, ""}, {readFile(mes), readFile(all)})) << what;
    EXPECT_FALSE(testsupport::fileExists(all)) << what;
    EXPECT_FALSE(testsupport::fileExists(cfg)) << what;
    EXPECT_EQ(checks::namesIn(dir.path()), (std::vector<std::string>{"FIFO.LOG", "MES00.LOG"}))
        << what;
  }
}

TEST(LogfoldProgram, ArgumentTwoBeginningWithSlashIsAnArchivePath) {
  TempDir dir;
  const std::string log = "  123 ABC01234  95/01/02 x\r\nbody\r\n";
  writeFile(dir.file("MES00.LOG"), log);
  // "/w..." is a path here, never the switch that writes the configuration file.
  auto result =
      logfold({dir.file("MES00.LOG"), dir.file("w.ALL"), "C0"}, withConfig(dir.file("L.CFG")));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("w.ALL")), log);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.LOG")));
  EXPECT_FALSE(testsupport::fileExists(dir.file("L.CFG")));
}

TEST(LogfoldProgram, FirstHeaderSearch) {
  TempDir dir;
  const std::string header = "  123 ABC01234  95/01/02 x\r\n";
  struct Case {
    std::string log;
    bool found;
  };
  std::string line99(97, 'x');
  line99 += "\r\n";
  std::string before16000;
  while (before16000.size() < 16000) before16000 += line99;
  std::string before15000;
  while (before15000.size() < 15000) before15000 += line99;
  const Case cases[] = {
      {header, true},
      {"banner\r\n" + header, true},
      {"banner\r" + header, true},
      // Only CR starts a line in this search: an LF-only log is tested at its first line.
      {"banner\n" + header, false},
      {header.substr(0, header.size() - 2) + "\n", true},
      {before15000 + header, true},
      {before16000 + header + std::string(4000, 'y'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    writeFile(dir.file("MES.LOG"), c.log);
    auto result = logfold({dir.file("MES.LOG")});
    if (c.found) {
      EXPECT_EQ(result.status, 0) << c.log.size();
      EXPECT_EQ(result.out.substr(0, 15), "95/01/02=00123 ") << c.log.size();
    } else {
      EXPECT_EQ(result.out, "file title err\r\n") << c.log.size();
      EXPECT_EQ(result.status, 255) << c.log.size();
    }
  }
}

std::string expectedSummary(const std::string& first, const std::string& last, int total,
                            std::size_t size) {
  std::ostringstream line;
  line << first << " " << last << " ";
  std::string count = std::to_string(total);
  line << std::string(count.size() < 5 ? 5 - count.size() : 0, ' ') << count << kMessages;
  std::string bytes = std::to_string(size);
  line << std::string(bytes.size() < 9 ? 9 - bytes.size() : 0, ' ') << bytes << "byte\r\n";
  return line.str();
}

TEST(LogfoldProgram, SummaryOfEachLayout) {
  TempDir dir;
  struct Case {
    std::string layout;
    std::string first;
    std::string last;
  };
  const Case cases[] = {
      {"compact", "26/01/01=00100", "26/01/31=00111"},
      {"h", "26/01/01=00001", "26/01/31=00012"},
      {"m", "26/01/01=00001", "26/01/31=00012"},
      {"plain", "26/01/01=00001", "26/01/31=00012"},
  };
  for (const Case& c : cases) {
    const std::string log = testsupport::generateLog(
        {"--layout", c.layout, "--count", "12", "--today", "2026-01-31", "--oldest-days", "30",
         "--newest-days", "0", "--banner", "--markers"});
    writeFile(dir.file("MES.LOG"), log);
    auto result = logfold({dir.file("MES.LOG")});
    EXPECT_EQ(result.status, 0) << c.layout;
    EXPECT_EQ(result.out, expectedSummary(c.first, c.last, 12, log.size())) << c.layout;
  }
}

// A summary or a configuration value that cannot be written is a failure, not a success, and
// says so on standard error. Standard output is /dev/full, opened for the program as its
// descriptor 1; the device stays a device.
TEST(LogfoldProgram, OutputThatCannotBeWritten) {
  TempDir dir;
  writeFile(dir.file("MES.LOG"), "  123 ABC01234  95/01/02 x\r\n");
  writeFile(dir.file("LOGFOLD.CFG"), "MES\\=T30\r\n");
  const std::string unwritten = " could not be written: No space left on device\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{dir.file("MES.LOG")}, "logfold: standard output: the summary" + unwritten},
      {{dir.file("MES/MES00.LOG"), "-RD"}, "logfold: standard output: the value" + unwritten},
      // 未設定 cannot be written either; the status is 255 all the same, and the line on
      // standard error says why there was nothing to print.
      {{dir.file("MES/MES00.LOG"), "-R"},
       "logfold: " + dir.file("LOGFOLD.CFG") +
           ": no entry MES\\MES00= (logfold -W writes one) (named by LOGFOLD_CFG)\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >/dev/full",
                                     testsupport::programPath("logfold")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = runProgram("/bin/sh", args, withConfig(dir.file("LOGFOLD.CFG")));
    EXPECT_EQ(result.status, 255) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

TEST(LogfoldProgram, SummaryHandFixtures) {
  TempDir dir;
  struct Case {
    std::string log;
    std::string summary;
  };
  const std::string sjis = "\x82\xa0\x82\xa2";
  const Case cases[] = {
      // The last date is that of the last header with a date; a header without one still
      // counts and gives the last number.
      {"  123 ABC01234  95/01/02 x\r\n  200 ABC01234  95/03/04\r\n  456 ABC01234  xx/yy\r\n",
       expectedSummary("95/01/02=00123", "95/03/04=00456", 3, 77)},
      {"12  " + sjis + "subject text  ABC>x\r\n" + sjis + "\r\n",
       expectedSummary("00/00/00=00012", "00/00/00=00012", 1, 35)},
      {"123/X01   ABC01234 s\r\n 01    98/02/28 10:00\r\n \x08\r\n",
       expectedSummary("98/02/28=00123", "98/02/28=00123", 1, 49)},
      // LF-only and CR-only line ends count lines as CR LF does.
      {"  123 ABC01234  95/01/02 x\n  124 ABC01234  95/01/03\n",
       expectedSummary("95/01/02=00123", "95/01/03=00124", 2, 52)},
      {"  123 ABC01234  95/01/02 x\r  124 ABC01234  95/01/03\r",
       expectedSummary("95/01/02=00123", "95/01/03=00124", 2, 52)},
  };
  for (const Case& c : cases) {
    writeFile(dir.file("MES.LOG"), c.log);
    auto result = logfold({dir.file("MES.LOG")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.summary) << c.log;
  }
}

// More than 32767 messages: the counts are not cut to 16 bits.
TEST(LogfoldProgram, SummaryOfManyMessages) {
  TempDir dir;
  std::string log;
  for (int i = 100; i < 40100; ++i) {
    std::string number = std::to_string(i);
    log += std::string(5 - number.size(), ' ') + number + " ABC01234  95/01/02\r\n";
  }
  writeFile(dir.file("MES.LOG"), log);
  auto result = logfold({dir.file("MES.LOG")});
  EXPECT_EQ(result.out, expectedSummary("95/01/02=00100", "95/01/02=40099", 40000, log.size()));
}

// A log of 2 GiB is past the 32-bit offsets of the formats: it is refused, not misread.
TEST(LogfoldProgram, LogOfTwoGibibytesIsRefused) {
  TempDir dir;
  const std::string path = dir.file("BIG.LOG");
  writeFile(path, "  123 ABC01234  95/01/02 x\r\n");
  std::error_code error;
  std::filesystem::resize_file(path, std::uintmax_t{1} << 31, error);
  if (error)
    GTEST_SKIP() << "no room for a sparse file of 2 GiB: " << error.message();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{path}, {path, dir.file("A.ALL"), "C0"}, {path, "-S"}}) {
    auto result = logfold(args);
    EXPECT_EQ(result.out, "infile err\r\n");
    EXPECT_EQ(result.err, "logfold: " + path +
                              ": 2 GiB or larger, past the 32-bit offsets of the log formats; "
                              "refused\r\n");
    EXPECT_EQ(result.status, 255);
  }
  EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t{1} << 31);
  EXPECT_FALSE(testsupport::fileExists(dir.file("A.ALL")));
}

TEST(LogfoldProgram, SummaryOfLongLinesAcrossWindows) {
  TempDir dir;
  std::string log = "  123 ABC01234  95/01/02 x\r\n" + std::string(40000, 'z') + "\r\n";
  log += "  124 ABC01234  95/01/03 " + std::string(20000, 'w') + "\r\n";
  log += "  125 ABC01234  95/01/04\r\n";
  writeFile(dir.file("MES.LOG"), log);
  auto result = logfold({dir.file("MES.LOG")});
  EXPECT_EQ(result.out, expectedSummary("95/01/02=00123", "95/01/04=00125", 3, log.size()));
}

}  // namespace
