// markmove as a whole program: marks carried from a thread list into a header list or a
// column-0 list, old marks cleared, and every failure reported without an output list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using fixtures::headerList;
using testsupport::fileExists;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

RunResult markmove(const std::vector<std::string>& args) {
  return testsupport::runProgram(programPath("markmove"), args);
}

struct Files {
  TempDir dir;
  std::string source = dir.file("THREAD.TXT");
  std::string data = dir.file("THREAD.DAT");
  std::string target = dir.file("LIST.TXT");
  std::string out = dir.file("MARKED.TXT");
};

// Runs markmove -M over the fixture lists and returns the output list.
std::string marked(Files& f, const std::string& threadMarks, const std::string& oldMarks) {
  writeFile(f.source, fixtures::threadList(threadMarks));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList(oldMarks));
  RunResult result = markmove({"-M", f.source, f.data, f.target, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return readFile(f.out);
}

struct TransferCase {
  const char* name;
  const char* threadMarks;  // in thread order: messages 1, 2, 5, 3, 4
  const char* oldMarks;     // in list order: messages 1 to 5
  const char* newMarks;
};

// The case as the test's name shows it.
void PrintTo(const TransferCase& c, std::ostream* out) {
  *out << c.name;
}

class MarkmoveTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(MarkmoveTransfer, TheDataFileNamesTheTargetLine) {
  const TransferCase& c = GetParam();
  Files f;
  EXPECT_EQ(marked(f, c.threadMarks, c.oldMarks), headerList(c.newMarks));
}

INSTANTIATE_TEST_SUITE_P(
    MarkmoveMarks, MarkmoveTransfer,
    ::testing::Values(
        // The third thread line is message 5: its data record's third field is 00004.
        TransferCase{"ThirdFieldIsTheLineNumber", "  C  ", "     ", "    C"},
        // Unmarked thread lines still take their records, so the fourth line is message 3.
        TransferCase{"UnmarkedLinesConsumeRecords", "   D ", "     ", "  D  "},
        TransferCase{"AnyByteIsCarriedOver", "*C  x", "     ", "*C x "},
        // Marks the list had before and the thread list does not give are cleared.
        TransferCase{"OldMarksAreCleared", "C    ", "CDD*C", "C    "},
        TransferCase{"NoMarkClearsEverything", "     ", "CCCCC", "     "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkmoveTargets, AHeadingAndAZeroOffsetKeepTheirMarkColumn) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "  00001 a\r\n" + " 00002 b\r\n");
  writeFile(f.data, "\r\n00000000 00000120 00000 000\r\n00000120 00000205 00001 001\r\n");
  // An offset of 00000000 is the number 0, a heading has no number: both keep column 8. A
  // number after leading spaces counts as the line's number.
  auto list = [](char first, char second, char fourth) {
    return fixtures::kHeaderListFirstLine + "00000000" + first + "00001       SUZUKI Hello\r\n" +
           "00000120" + second + "00002       TANAKA Re: Hello\r\n" + "Heading:D more\r\n" +
           "   00205" + fourth + "00003       SATO Weather\r\n" + fixtures::closingLine(296);
  };
  writeFile(f.target, list('C', 'D', 'D'));
  ASSERT_EQ(markmove({"-m", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), list('C', ' ', ' '));
}

TEST(MarkmoveTargets, ASecondEntryForOneLineDoesNotBlockTheEntriesAfterIt) {
  Files f;
  // Two source lines name target line 1; the first of them gives its mark, and line 3 is
  // marked all the same.
  writeFile(f.source,
            fixtures::kThreadListFirstLine + "C 00002 a\r\n" + "D 00002 b\r\n" + "* 00004 c\r\n");
  writeFile(f.data,
            "\r\n00000120 00000205 00001 000\r\n00000120 00000205 00001 001\r\n"
            "00000296 00000384 00003 000\r\n");
  writeFile(f.target, headerList("     "));
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), headerList(" C * "));
}

TEST(MarkmoveTargets, ColumnZeroListsTakeTheNumberFromColumnOne) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "  00001 a\r\n" + "C 00002 b\r\n");
  writeFile(f.data, "\r\n001 ABC01234 00000 000\r\n002 ABC01235 00002 001\r\n");
  writeFile(f.target, "first line\r\nD001 a\r\nD000 b\r\n 003 c\r\nDheading\r\n");
  ASSERT_EQ(markmove({"-R", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "first line\r\n 001 a\r\nD000 b\r\nC003 c\r\nDheading\r\n");
}

TEST(MarkmoveTargets, AShortLineKeepsItsLineEnd) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "C 1\r\n" + "C 2\r\n" + "C 3\r\n");
  writeFile(f.data, "\r\n0 a 00000 0\r\n0 b 00001 0\r\n0 c 00002 0\r\n");
  // Line 0 ends right before the mark column, line 1 is empty, line 2 has no line end.
  writeFile(f.target, "first\r\n00000012\r\n\r\n0000003");
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "first\r\n00000012\r\n\r\n0000003");
  // With the mark at column 0 an empty line stays empty; a line of one byte takes the mark.
  writeFile(f.target, "first\r\n\r\n2\r\n\r\n");
  ASSERT_EQ(markmove({"-R", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "first\r\n\r\nC\r\n\r\n");
}

TEST(MarkmoveTargets, OffsetsOfNineDigitsKeepTheirLastDigit) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "C 1\r\n" + "  2\r\n");
  writeFile(f.data, "\r\n0 a 00001 0\r\n0 b 00002 0\r\n");
  writeFile(f.target, "first\r\n99999999 00001 a\r\n123456789 00002 b\r\n234567890D00003 c\r\n");
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out),
            "first\r\n99999999 00001 a\r\n123456789C00002 b\r\n234567890 00003 c\r\n");
}

TEST(MarkmoveTargets, LongLinesAreOneLineEach) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "C 1\r\n" + "D 2\r\n");
  writeFile(f.data, "\r\n0 a 00000 0\r\n0 b 00001 0\r\n");
  std::string longText(300, 'x');
  writeFile(f.target, "first\r\n00000001 " + longText + "\r\n00000002 " + longText + "\r\n");
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "first\r\n00000001C" + longText + "\r\n00000002D" + longText + "\r\n");
}

TEST(MarkmoveTargets, AnEmptySourceLineCarriesNoMark) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "\r\n" + "C 2\r\n");
  writeFile(f.data, "\r\n0 a 00000 0\r\n0 b 00001 0\r\n");
  writeFile(f.target, "first\r\n00000001 a\r\n00000002 b\r\n");
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "first\r\n00000001 a\r\n00000002Cb\r\n");
}

TEST(MarkmoveTargets, MoreThanTenThousandMarks) {
  Files f;
  std::string source = fixtures::kThreadListFirstLine, data = "\r\n", target = "first\r\n",
              expected = "first\r\n";
  for (int i = 0; i < 12000; ++i) {
    source += std::string(i % 7 == 0 ? " " : "C") + " line\r\n";
    // The thread order is the list order backwards.
    data += "00000000 00000000 " + fixtures::padded(11999 - i, 5) + " 000\r\n";
  }
  for (int line = 0; line < 12000; ++line) {
    bool isMarked = (11999 - line) % 7 != 0;
    target += fixtures::padded(line + 1, 8) + "D text\r\n";
    expected += fixtures::padded(line + 1, 8) + (isMarked ? "C" : " ") + " text\r\n";
  }
  writeFile(f.source, source);
  writeFile(f.data, data);
  writeFile(f.target, target);
  RunResult result = markmove({"-M", f.source, f.data, f.target, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), expected);
}

TEST(MarkmoveOutput, WithoutAnOutputListTheListGoesToStandardOutput) {
  Files f;
  writeFile(f.source, fixtures::threadList("C    "));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList(" D   "));
  RunResult result = markmove({"-M", f.source, f.data, f.target});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, headerList("C    "));
}

TEST(MarkmoveOutput, TheOutputListMayBeTheTargetListItself) {
  Files f;
  writeFile(f.source, fixtures::threadList("  C  "));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList("C    "));
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.target}).status, 0);
  EXPECT_EQ(readFile(f.target), headerList("    C"));
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

struct FailureCase {
  const char* name;
  std::vector<std::string>
      args;  // "S", "D", "T", "O" stand for the fixture files, "X" for a missing one
  int status;
  const char* named;    // the argument whose path begins the message ("" for none)
  const char* message;  // after that path
};

// The case as the test's name shows it.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class MarkmoveFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MarkmoveFailures, AreReportedAndWriteNoOutputList) {
  const FailureCase& c = GetParam();
  Files f;
  writeFile(f.source, fixtures::threadList("C C  "));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList("     "));
  auto pathOf = [&f](const std::string& arg) {
    if (arg == "S")
      return f.source;
    if (arg == "D")
      return f.data;
    if (arg == "T")
      return f.target;
    if (arg == "O")
      return f.out;
    if (arg == "X")
      return f.dir.file("no/such/file");
    if (arg == "D/S")  // below a file
      return f.data + "/S";
    if (arg == "T/O")
      return f.target + "/O";
    return arg;
  };
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(pathOf(arg));
  RunResult result = markmove(args);
  EXPECT_EQ(result.status, c.status);
  std::string named = *c.named != 0 ? "markmove: " + pathOf(c.named) : "";
  EXPECT_EQ(result.err, named + c.message + "\r\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fileExists(f.out));
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

const char* const kUsage = "usage: markmove -M|-R SourceList SourceData TargetList [OutputList]";

INSTANTIATE_TEST_SUITE_P(
    MarkmoveCases, MarkmoveFailures,
    ::testing::Values(
        FailureCase{"NoArguments", {}, 2, "", kUsage},
        FailureCase{"ThreeArguments", {"-M", "S", "D"}, 2, "", kUsage},
        FailureCase{"UnknownMode",
                    {"-Q", "S", "D", "T", "O"},
                    2,
                    "",
                    "markmove: the switch must be -M or -R: -Q"},
        FailureCase{"ShortSwitch",
                    {"-", "S", "D", "T", "O"},
                    2,
                    "",
                    "markmove: the switch must be -M or -R: -"},
        // A file that cannot be opened is named with the system's reason.
        FailureCase{
            "SourceList", {"-M", "X", "D", "T", "O"}, 1, "X", ": No such file or directory"},
        FailureCase{
            "SourceData", {"-M", "S", "X", "T", "O"}, 1, "X", ": No such file or directory"},
        FailureCase{
            "TargetList", {"-M", "S", "D", "X", "O"}, 1, "X", ": No such file or directory"},
        FailureCase{
            "OutputList", {"-M", "S", "D", "T", "X"}, 1, "X", ": No such file or directory"},
        FailureCase{
            "SourceListBelowAFile", {"-M", "D/S", "D", "T", "O"}, 1, "D/S", ": Not a directory"},
        FailureCase{
            "OutputListBelowAFile", {"-M", "S", "D", "T", "T/O"}, 1, "T/O", ": Not a directory"},
        FailureCase{"TargetListIsADirectory",
                    {"-M", "S", "D", ".", "O"},
                    1,
                    ".",
                    ": not a regular file (a device, FIFO, socket or directory); refused"},
        FailureCase{"OutputListIsADevice",
                    {"-M", "S", "D", "T", "/dev/full"},
                    1,
                    "/dev/full",
                    ": not a regular file (a device, FIFO, socket or directory); refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkmoveFailures, AFileThatCannotBeReadIsReportedAndWritesNoOutput) {
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  Files f;
  writeFile(f.source, fixtures::threadList("C C  "));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList("     "));
  for (const std::string& unreadable : {f.source, f.data, f.target}) {
    bool reached = false;
    RunResult result =
        checks::runInjected(programPath("markmove"), {"-M", f.source, f.data, f.target, f.out},
                            {"read:error=EIO:when=1"}, reached, unreadable);
    ASSERT_TRUE(reached) << unreadable;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "markmove: " + unreadable + ": cannot be read: Input/output error\r\n");
    EXPECT_EQ(checks::namesIn(f.dir.path()),
              (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
  }
}

TEST(MarkmoveSourceData, AMarkedLineWithoutARecordIsReported) {
  Files f;
  writeFile(f.source,
            fixtures::kThreadListFirstLine + "C 1\r\n" + "  2\r\n" + "C 3\r\n" + "  4\r\n");
  writeFile(f.target, headerList("     "));
  writeFile(f.out, "old output\r\n");
  // Two records: the third line (line 4 of the file) is marked and has none.
  writeFile(f.data, "\r\n0 a 00000 0\r\n0 b 00001 0\r\n");
  RunResult result = markmove({"-M", f.source, f.data, f.target, f.out});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err,
            "markmove: the source data has no record for marked source list line 4\r\n");
  EXPECT_EQ(readFile(f.out), "old output\r\n");
  // An unmarked line at the end needs no record.
  writeFile(f.data, "\r\n0 a 00000 0\r\n0 b 00001 0\r\n0 c 00002 0\r\n");
  result = markmove({"-M", f.source, f.data, f.target, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), headerList("C C  "));
  // A target index that is no decimal number.
  writeFile(f.data, "\r\n0 a 00000 0\r\n0 b 00001 0\r\n0 c 0000x 0\r\n");
  result = markmove({"-M", f.source, f.data, f.target, f.out});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err,
            "markmove: the source data gives no target index for marked source list line 4\r\n");
}

TEST(MarkmoveSourceData, RecordsAreWordsWhateverTheLines) {
  Files f;
  writeFile(f.source, fixtures::kThreadListFirstLine + "C 1\r\n" + "D 2\r\n");
  // A second word longer than nine bytes, and a record spread over two lines.
  writeFile(f.data, "\r\n\r\n0 averyveryverylongword 00002\r\n 0 0 b 00004 0\r\n");
  writeFile(f.target, headerList("     "));
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), headerList("  C D"));
}

TEST(MarkmoveWriteFailures, AFullStandardOutputIsReported) {
  Files f;
  writeFile(f.source, fixtures::threadList("C    "));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList("     "));
  RunResult result =
      testsupport::runProgram("/bin/sh", {"-c", "exec \"$0\" -M \"$1\" \"$2\" \"$3\" >/dev/full",
                                          programPath("markmove"), f.source, f.data, f.target});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "markmove: standard output: cannot be written: No space left on device\r\n");
}

// ---- source data made for another version of the target list ----

// What every file of the directory holds, by name.
std::vector<std::pair<std::string, std::string>> contentsOf(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const std::string& name : checks::namesIn(dir.path()))
    contents.emplace_back(name, readFile(dir.file(name)));
  return contents;
}

struct StaleCase {
  const char* name;
  const char* threadMarks;  // one per thread-list line
  const char* output;       // "" for standard output, "new", "old" or "target"
};

// The case as the test's name shows it.
void PrintTo(const StaleCase& c, std::ostream* out) {
  *out << c.name;
}

class MarkmoveStaleLists : public ::testing::TestWithParam<StaleCase> {};

TEST_P(MarkmoveStaleLists, SourceDataNamingLinesBeyondTheTargetListIsRefused) {
  const StaleCase& c = GetParam();
  Files f;
  writeFile(f.source, fixtures::threadList(c.threadMarks));
  // The fifth record names line 6 of a list that has lines 0 to 5 after its first (five
  // messages and the closing line): the data was made for a longer list, before an ageing.
  std::string data = fixtures::dataFile();
  data.replace(data.rfind(" 00003 "), 7, " 00006 ");
  writeFile(f.data, data);
  writeFile(f.target, headerList("D    "));
  std::string output = c.output;
  if (output == "old")
    writeFile(f.out, "old output\r\n");
  std::vector<std::string> args = {"-M", f.source, f.data, f.target};
  if (!output.empty())
    args.push_back(output == "target" ? f.target : f.out);
  auto before = contentsOf(f.dir);
  RunResult result = markmove(args);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "markmove: " + f.data + " was made for another version of " + f.target +
                            "; make the lists again\r\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(contentsOf(f.dir), before);
}

INSTANTIATE_TEST_SUITE_P(MarkmoveLists, MarkmoveStaleLists,
                         ::testing::Values(StaleCase{"MarkedToStandardOutput", "    C", ""},
                                           StaleCase{"MarkedToANewFile", "    C", "new"},
                                           StaleCase{"MarkedOverAnOldFile", "    C", "old"},
                                           StaleCase{"MarkedOverTheTargetList", "    C", "target"},
                                           // A record of an unmarked line tells the same.
                                           StaleCase{"UnmarkedToANewFile", "C    ", "new"},
                                           StaleCase{"UnmarkedOverTheTargetList", "C    ",
                                                     "target"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkmoveFittingLists, EveryLineUpToTheTargetsLastMayBeNamed) {
  Files f;
  writeFile(f.source, fixtures::threadList("C    "));
  // The last record names line 5, the closing line: the list has it.
  std::string data = fixtures::dataFile();
  data.replace(data.rfind(" 00003 "), 7, " 00005 ");
  writeFile(f.data, data);
  writeFile(f.target, headerList("     "));
  RunResult result = markmove({"-M", f.source, f.data, f.target, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), headerList("C    "));
  // A target list that grew (a capture added messages and the list was made again) has the
  // named lines too.
  std::string grown = headerList(" D   ");
  grown.insert(grown.rfind("00000470"), fixtures::headerLine(470, 'D', 6, "ABE", "Later"));
  writeFile(f.target, grown);
  std::string expected = headerList("C    ");
  expected.insert(expected.rfind("00000470"), fixtures::headerLine(470, ' ', 6, "ABE", "Later"));
  result = markmove({"-M", f.source, f.data, f.target});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

// ---- long options: this build's own, answered or refused before any file is opened ----

const std::string kSynopsis =
    "usage: markmove -M|-R SourceList SourceData TargetList [OutputList]\r\n"
    "       markmove --help | --version\r\n"
    "  carries the marks of a thread list over to another list of its messages\r\n"
    "  -M             TargetList is a header list (mark in column 8)\r\n"
    "  -R             TargetList has its mark in column 0\r\n"
    "  SourceList     the marked thread list\r\n"
    "  SourceData     the data file threadix wrote with it\r\n"
    "  OutputList     the marked copy of TargetList; without it, standard output\r\n"
    "  --help         this text\r\n"
    "  --version      the program's name and version\r\n"
    "example: markmove -M MES00.THR MES00.THD MES00.LST MARKED.LST\r\n";

struct LongOptionCase {
  const char* name;
  std::vector<std::string> args;  // "S", "D", "T", "O" stand for the fixture files
  int status;
  std::string out, err;
};

// The case as the test's name shows it.
void PrintTo(const LongOptionCase& c, std::ostream* out) {
  *out << c.name;
}

class MarkmoveLongOptions : public ::testing::TestWithParam<LongOptionCase> {};

TEST_P(MarkmoveLongOptions, AreAnsweredOrRefusedBeforeAnyFileIsOpened) {
  const LongOptionCase& c = GetParam();
  Files f;
  writeFile(f.source, fixtures::threadList("C C  "));
  writeFile(f.data, fixtures::dataFile());
  writeFile(f.target, headerList("     "));
  std::vector<std::string> args;
  for (const std::string& arg : c.args)
    args.push_back(arg == "S"   ? f.source
                   : arg == "D" ? f.data
                   : arg == "T" ? f.target
                   : arg == "O" ? f.out
                                : arg);
  RunResult result = markmove(args);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(readFile(f.target), headerList("     "));
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(
    MarkmoveCommandLine, MarkmoveLongOptions,
    ::testing::Values(LongOptionCase{"Help", {"--help"}, 0, kSynopsis, ""},
                      LongOptionCase{"Version", {"--version"}, 0, "markmove 1.0\r\n", ""},
                      LongOptionCase{
                          "HelpAfterFiles", {"-M", "S", "D", "T", "T", "--help"}, 0, kSynopsis, ""},
                      LongOptionCase{"VersionWithMissingFiles",
                                     {"-M", "NO.THR", "NO.DAT", "--version"},
                                     0,
                                     "markmove 1.0\r\n",
                                     ""},
                      LongOptionCase{"UnknownWord",
                                     {"-M", "S", "D", "T", "O", "--verbose"},
                                     2,
                                     "",
                                     "markmove: unknown option --verbose\r\n" + kSynopsis},
                      LongOptionCase{"UnknownInPlaceOfTheSwitch",
                                     {"--M", "S", "D", "T", "O"},
                                     2,
                                     "",
                                     "markmove: unknown option --M\r\n" + kSynopsis}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
