// mescopy as a whole program: the marks of header lists and thread lists, both actions, the
// New MES File appended to, written from empty or left out, and every failure's message.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/case_text.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using fixtures::Log;
using testsupport::fileExists;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

// Runs the built program with each element of args as one argument, so an empty string in args
// still counts as an argument. The result holds the exit status and what went to standard output
// and standard error.
RunResult mescopy(const std::vector<std::string>& args) {
  return testsupport::runProgram(programPath("mescopy"), args);
}

// The messages of the log with the given indexes, in that order.
std::string messages(const Log& log, const std::vector<std::size_t>& indexes) {
  // An index may occur more than once: {1, 1} gives the second message twice, which is how the
  // append test builds its expected text. Indexes count from 0, and the greeting line before the
  // first message is not part of the result, so tests of action D put it in front themselves.
  std::string text;
  for (std::size_t i : indexes) text += log.messages[i];
  return text;
}

// The paths of one test, all in its own directory. dir has to stay the first member: members are
// initialised in the order of their declaration, and the initialisers below call dir.file. The
// initialisers only form names, so a test must write the files it wants to exist.
struct Files {
  TempDir dir;
  std::string title = dir.file("LIST.TXT");
  std::string mes = dir.file("MES00.LOG");
  std::string out = dir.file("NEW.LOG");
  // The data file in thread-list tests. Several header-list tests, which need no data file, use
  // this path as a second output so that the result of the first run stays apart.
  std::string data = dir.file("THREAD.DAT");
};

// Each character of the marks string belongs to one message: in " CC " the messages 1 and 2 are
// marked and 0 and 3 are not. Message 2 ends at the offset on the unmarked line of message 3, so
// unmarked lines matter as limits too.
TEST(MescopyHeaderList, MarkedMessagesRunToTheNextListedOffset) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  // The second message is followed by a prompt line: it is copied with that message.
  writeFile(f.title, fixtures::headerList(log, " CC "));
  RunResult result = mescopy({"-CN", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  // A successful run that writes to a file must also print nothing on standard error.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readFile(f.out), messages(log, {1, 2}));
  // The prompt line went out with the second message.
  EXPECT_NE(readFile(f.out).find(" \x08\r\n\x81\x84\r\n003/103"), std::string::npos);
}

// Message 0 ends where the line of message 1 says. Message 3 has no message line after it, so its
// end can only come from the offset on the closing line.
TEST(MescopyHeaderList, TheClosingLineEndsTheLastMessage) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "C  C"));
  RunResult result = mescopy({"-CN", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), messages(log, {0, 3}));
}

// The same marks as in the test before, but without the closing line nothing gives the end of
// message 3. It is dropped without an error: the status stays 0 and message 0 is still copied.
TEST(MescopyHeaderList, AMarkedLastLineHasNoEndAndIsDropped) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "C  C", /*withClosingLine=*/false));
  RunResult result = mescopy({"-CN", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), messages(log, {0}));
}

// Covers two freedoms of the switch at once: the slash in place of the dash, and small letters for
// action and selection.
TEST(MescopyHeaderList, ASlashSwitchInSmallLettersWorksLikeCapitals) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  // The marks must still be capital letters: the small "c" on the first line is no mark.
  writeFile(f.title, fixtures::headerList(log, "c  C"));
  RunResult result = mescopy({"/cn", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), messages(log, {3}));
}

// One list serves both actions. In "DC D" action C sees only the mark of message 1, while action D
// sees those of 0 and 3 and therefore keeps 1 and 2. The second run writes to f.data, which starts
// out missing, so nothing of the first output can mix in.
TEST(MescopyHeaderList, MarksOfTheOtherActionAreIgnored) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "DC D"));
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), messages(log, {1}));
  ASSERT_EQ(mescopy({"-dn", f.title, f.mes, f.data}).status, 0);
  EXPECT_EQ(readFile(f.data), "Welcome to the host\r\n" + messages(log, {1, 2}));
}

// Both actions are tried without a third file name. The list is written anew between the runs
// because the mark must change from C to D.
TEST(MescopyHeaderList, WithoutANewMesFileTheOutputGoesToStandardOutput) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "  C "));
  RunResult copied = mescopy({"-CN", f.title, f.mes});
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(copied.out, messages(log, {2}));
  // With the mark on message 2 the result is the rest of the log, greeting line included, where
  // the copy above held the message alone.
  writeFile(f.title, fixtures::headerList(log, "  D "));
  RunResult kept = mescopy({"-DN", f.title, f.mes});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, "Welcome to the host\r\n" + messages(log, {0, 1, 3}));
}

// Action C adds to the end of an existing file. The old text must survive both runs, and the
// second run does not notice that the message is there already.
TEST(MescopyActionC, RunningTwiceAppendsTwice) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, " C  "));
  writeFile(f.out, "old text\r\n");
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "old text\r\n" + messages(log, {1, 1}));
}

// Checks both sides of an empty selection: a file that did not exist is not left behind with no
// bytes in it, and a file that did exist keeps its content.
TEST(MescopyActionC, NoMarkLeavesNoNewFileAndAnOldOneAlone) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "    "));
  RunResult result = mescopy({"-CN", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0);
  // This check has to come before the next write, which creates the file.
  EXPECT_FALSE(fileExists(f.out));
  writeFile(f.out, "kept\r\n");
  EXPECT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "kept\r\n");
}

TEST(MescopyActionC, MarksThatSelectNoBytesLeaveNoNewFile) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  // The marked line is followed by a heading without an offset: its range ends at 0 and holds
  // no message, so none of the list's offsets is used.
  std::string list = fixtures::headerList(log, " C  ");
  std::vector<std::string> lines = testsupport::linesOf(list);
  // Element 0 is the first line of the list, 1 is message 0 and 2 is the marked message 1, so
  // position 3 puts the heading directly after the marked line.
  lines.insert(lines.begin() + 3, "Heading\r\n");
  writeFile(f.title, testsupport::joined(lines));
  RunResult result = mescopy({"-CN", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fileExists(f.out));
}

// With action D an empty selection means that nothing is left out, so the output equals the log
// byte for byte. The old content is gone, unlike with action C, which appends.
TEST(MescopyActionD, NoMarkCopiesTheWholeFile) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "    "));
  writeFile(f.out, "this is replaced\r\n");
  RunResult result = mescopy({"-DN", f.title, f.mes, f.out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), log.text);
}

// The greeting line lies before the first listed offset and belongs to no message, so no mark can
// remove it. Leaving out 0 and 2 makes the output join pieces that are not neighbours in the log.
TEST(MescopyActionD, LeavesOutTheMarkedMessagesAndKeepsThePreamble) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "D D "));
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), "Welcome to the host\r\n" + messages(log, {1, 3}));
}

// The log is input and output at once, so its old content must not be lost before it has been
// read. The check of the directory makes sure that no helper file stays behind after the
// replacement.
TEST(MescopyActionD, TheNewFileMayBeTheMesFileItself) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "  DD"));
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.mes}).status, 0);
  EXPECT_EQ(readFile(f.mes), "Welcome to the host\r\n" + messages(log, {0, 1}));
  EXPECT_EQ(checks::namesIn(f.dir.path()), (std::vector<std::string>{"LIST.TXT", "MES00.LOG"}));
}

// Thread order: 1, 3 (reply to 1), 4 (reply to 3), 2 (reply to 1), 5, 6 (reply to 5), so that
// the marked lines of a thread list are not in the order of the log.
const std::vector<fixtures::ThreadLine> kThreads = {{0, 0}, {2, 1}, {3, 2}, {1, 1}, {4, 0}, {5, 1}};

TEST(MescopyThreadList, MarkedLinesAreCopiedInTheOrderOfTheLog) {
  Files f;
  Log log = fixtures::sixMessages();
  writeFile(f.mes, log.text);
  auto thread = fixtures::threadFiles(log, kThreads, " C C  ");
  writeFile(f.title, thread.list);
  writeFile(f.data, thread.data);
  RunResult result = mescopy({"-CT", f.title, f.mes, f.out, f.data});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), messages(log, {1, 2}));
}

TEST(MescopyThreadList, ActionDLeavesTheMarkedMessagesOut) {
  Files f;
  Log log = fixtures::sixMessages();
  writeFile(f.mes, log.text);
  auto thread = fixtures::threadFiles(log, kThreads, "    DD");
  writeFile(f.title, thread.list);
  writeFile(f.data, thread.data);
  ASSERT_EQ(mescopy({"-dt", f.title, f.mes, f.out, f.data}).status, 0);
  EXPECT_EQ(readFile(f.out), "Welcome to the host\r\n" + messages(log, {0, 1, 2, 3}));
}

// One marking of the six thread lines and the messages that selection C must take from it.
struct SubtreeCase {
  const char* marks;  // one per thread-list line, levels 0, 1, 2, 1, 0, 1
  std::vector<std::size_t> selected;
};

// The case as the test's name shows it.
void PrintTo(const SubtreeCase& c, std::ostream* out) {
  *out << "marks " << testsupport::caseText(c.marks);
}

class MescopySubtrees : public ::testing::TestWithParam<SubtreeCase> {};

// Marks one thread list as the case says, copies with selection C and compares the output with the
// selected messages. Since the comparison is of the whole file, it also fails if a message is
// copied twice or in thread order.
TEST_P(MescopySubtrees, AMarkedLineTakesItsReplies) {
  const SubtreeCase& c = GetParam();
  Files f;
  Log log = fixtures::sixMessages();
  writeFile(f.mes, log.text);
  // Thread order as above; message k of the thread is log message kThreads[k].message.
  auto thread = fixtures::threadFiles(log, kThreads, c.marks);
  writeFile(f.title, thread.list);
  writeFile(f.data, thread.data);
  RunResult result = mescopy({"-CC", f.title, f.mes, f.out, f.data});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(f.out), messages(log, c.selected));
}

INSTANTIATE_TEST_SUITE_P(
    MescopyLevels, MescopySubtrees,
    ::testing::Values(
        // The first line takes the lines after it up to the next line of level 0.
        SubtreeCase{"C     ", {0, 1, 2, 3}},
        // A mark inside the running subtree adds its line and leaves the subtree's limit.
        SubtreeCase{"C C   ", {0, 1, 2, 3}},
        // A subtree rooted at level 2 ends at the next line of level 1.
        SubtreeCase{"  C   ", {3}}, SubtreeCase{" C    ", {2, 3}}, SubtreeCase{"    C ", {4, 5}},
        SubtreeCase{"   C C", {1, 5}}));

// The long message stands between two short ones, so a line cut into pieces would show as wrong
// bytes in the copy or as a wrong start of its neighbour.
TEST(MescopyLongLines, ListAndMessageLinesOfAnyLengthAreReadWhole) {
  Files f;
  Log log;
  // The log begins with its first message, so the result of action D below has no greeting line in
  // front.
  log.text = "";
  std::string longSubject(180, 'S');  // the list line is over 200 bytes
  // One body line is 452 bytes with its line end, and the message holds two of them in a row.
  std::string longBody = std::string(450, 'b') + "\r\n";
  fixtures::addMessage(log, "SUZUKI", "Hello", "short\r\n");
  fixtures::addMessage(log, "TANAKA", longSubject, longBody + longBody);
  fixtures::addMessage(log, "SATO", "Bye", "short\r\n");
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, " C "));
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), messages(log, {1}));
  writeFile(f.title, fixtures::headerList(log, " D "));
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.data}).status, 0);
  EXPECT_EQ(readFile(f.data), messages(log, {0, 2}));
}

// Builds log, list and both expected outputs in one pass, so that all four agree on where each
// message starts and whether it is marked.
TEST(MescopyLargeSelections, MoreThanSevenThousandMessagesAreCopied) {
  Files f;
  std::string mes, list = fixtures::kHeaderListFirstLine, expectedCopy, expectedRest;
  for (int i = 0; i < 9000; ++i) {
    std::string message = "message " + std::to_string(i) + "\r\nbody\r\n";
    // Every tenth message, starting with number 3, is unmarked. That makes 8100 marked and 900
    // unmarked messages, and runs of nine marked ones with a gap of one between them.
    bool marked = i % 10 != 3;
    // The offset is the size of the log so far, so it must be taken before the message is added
    // below.
    list += fixtures::eightDigits(mes.size()) + (marked ? "C" : " ") + "00001 text\r\n";
    (marked ? expectedCopy : expectedRest) += message;
    mes += message;
  }
  // Without this line the last message, 8999, which is marked, would have no end and would be
  // missing from the copy.
  list += fixtures::closingLine(mes.size());
  writeFile(f.mes, mes);
  writeFile(f.title, list);
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), expectedCopy);
  // Turns the C marks into D marks. The message lines contain no other capital C, only digits and
  // small letters, so their offsets and texts stay as they are.
  for (char& c : list)
    if (c == 'C')
      c = 'D';
  writeFile(f.title, list);
  // The same file is used again: action D replaces the 8100 copied messages with the 900 unmarked
  // ones instead of adding to them.
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.out), expectedRest);
}

// Offsets count the bytes in the file, although the output gets CR LF for each line end. The
// messages take 19, 17 and 21 bytes, so the list says 0, 19, 36 and 57. Counting the two LF ends
// of the second message as two bytes each would put its end at 38, inside the third.
TEST(MescopyTextMode, LineEndsAreCountedAsTheFileHoldsThemAndWrittenAsCrLf) {
  Files f;
  // The second message has LF line ends; a 0x1A after the last message ends the file.
  std::string first = "001/101 one\r\nbody\r\n";
  std::string second = "002/102 two\nbody\n";
  std::string third = "003/103 three\r\nbody\r\n";
  writeFile(f.mes, first + second + third + "\x1A" + "garbage\r\n");
  std::string list = fixtures::kHeaderListFirstLine;
  // One list holds a D and a C mark; each of the two runs below uses its own mark and ignores the
  // other.
  list += fixtures::eightDigits(0) + "D00001 one\r\n";
  list += fixtures::eightDigits(first.size()) + "C00002 two\r\n";
  list += fixtures::eightDigits(first.size() + second.size()) + " 00003 three\r\n";
  list += fixtures::closingLine(first.size() + second.size() + third.size());
  writeFile(f.title, list);
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  // Both LF ends come out as CR LF, so the copied message is two bytes longer than in the log.
  EXPECT_EQ(readFile(f.out), "002/102 two\r\nbody\r\n");
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.data}).status, 0);
  // Action D converts the line ends of the messages it keeps as well. The rest of the log ends
  // before the 0x1A: neither that byte nor the text after it is written.
  EXPECT_EQ(readFile(f.data), "002/102 two\r\nbody\r\n" + third);
}

// Every file that cannot be opened: its numbered text, then a line that names the file and
// gives the system's reason; status 3 and nothing written.
struct OpenFailure {
  // Becomes the last part of the test's name, so it must be unique in the list and made of letters
  // and digits.
  const char* name;
  const char* switchText;
  const char* missing;  // which argument names a file that cannot be opened
  const char* path;     // that file, in the test's directory
  // The numbered text without its line end, which the test adds.
  const char* message;
  const char* reason;
};

// The case as the test's name shows it.
void PrintTo(const OpenFailure& c, std::ostream* out) {
  *out << c.name;
}

class MescopyOpenFailures : public ::testing::TestWithParam<OpenFailure> {};

// Prepares files that can all be opened, swaps one path for the case's bad one and checks status,
// both output streams and the content of the directory.
TEST_P(MescopyOpenFailures, PrintTheirMessageAndTheFileAndEndWithThree) {
  const OpenFailure& c = GetParam();
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  // Marks for both actions, so that each header-list case has something to select, whichever
  // action its switch names.
  writeFile(f.title, fixtures::headerList(log, "CCDD"));
  writeFile(f.data, "\r\n");
  std::string missing = f.dir.file(c.path);
  // At most one of these four comparisons holds for a case, so the other three arguments keep
  // their good paths and the failure has a single cause.
  std::string title = std::string(c.missing) == "title" ? missing : f.title;
  std::string mes = std::string(c.missing) == "mes" ? missing : f.mes;
  std::string out = std::string(c.missing) == "new" ? missing : f.out;
  std::string data = std::string(c.missing) == "data" ? missing : f.data;
  RunResult result = mescopy({c.switchText, title, mes, out, data});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err,
            std::string(c.message) + "\r\nmescopy: " + missing + ": " + c.reason + "\r\n");
  EXPECT_EQ(result.out, "");
  // When the bad path is the new file itself, f.out is not even passed. In the other cases it is,
  // and this shows that the failed run left nothing there.
  EXPECT_FALSE(fileExists(f.out));
  // The full list of names also catches a temporary file under a name the test does not know.
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "MES00.LOG", "THREAD.DAT"}));
}

// The system's texts for ENOENT, where a directory on the path is missing, and ENOTDIR, where a
// regular file stands in the place of a directory.
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kNotADirectory = "Not a directory";

INSTANTIATE_TEST_SUITE_P(
    MescopyFiles, MescopyOpenFailures,
    ::testing::Values(OpenFailure{"Title", "-CN", "title", "no/such/file",
                                  "0:Can't open Title File.", kNoSuchFile},
                      OpenFailure{"TitleBelowAFile", "-CN", "title", "MES00.LOG/LIST.TXT",
                                  "0:Can't open Title File.", kNotADirectory},
                      OpenFailure{"Mes", "-DN", "mes", "no/such/file", "1:Can't open MES File.",
                                  kNoSuchFile},
                      OpenFailure{"MesBelowAFile", "-DN", "mes", "LIST.TXT/MES00.LOG",
                                  "1:Can't open MES File.", kNotADirectory},
                      OpenFailure{"NewCopy", "-CN", "new", "no/such/file",
                                  "2:Can't open New MES File.", kNoSuchFile},
                      OpenFailure{"NewDelete", "-DT", "new", "no/such/file",
                                  "2:Can't open New MES File.", kNoSuchFile},
                      OpenFailure{"NewCopyBelowAFile", "-CN", "new", "LIST.TXT/NEW.LOG",
                                  "2:Can't open New MES File.", kNotADirectory},
                      // The New MES File is opened before the Data File; neither the file created
                      // for appending nor the one written from empty remains.
                      OpenFailure{"DataCopy", "-CT", "data", "no/such/file",
                                  "3:Can't open Data File.", kNoSuchFile},
                      OpenFailure{"DataDelete", "-DC", "data", "no/such/file",
                                  "3:Can't open Data File.", kNoSuchFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the files open normally and the first read fails, which the program must tell apart from a
// failed open: status 4 instead of 3, and "Can't read" in the message.
TEST(MescopyFailures, AFileThatCannotBeReadIsReportedAndLeavesNoOutput) {
  // The failure is injected with strace, so without it there is nothing to test.
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "DDDD"));
  writeFile(f.data, "\r\n");
  // An output file that exists before the run. It must keep its content under action D, which
  // would replace it, and under action C, which would append to it.
  writeFile(f.out, "old\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string unreadable;  // the first read of this file fails, and the line names it
    const char* message;
  };
  std::vector<Case> cases = {
      {{"-DN", f.title, f.mes, f.out}, f.title, "0:Can't read Title File."},
      {{"-DN", f.title, f.mes, f.out}, f.mes, "1:Can't read MES File."},
      {{"-CT", f.title, f.mes, f.out, f.data}, f.data, "3:Can't read Data File."}};
  for (const Case& c : cases) {
    // Set when the injected failure really happened. Without the check below, a run that never
    // read the file could be judged as if it had.
    bool reached = false;
    // The first read call on the named file returns EIO, whose system text is the "Input/output
    // error" expected below.
    RunResult result = checks::runInjected(programPath("mescopy"), c.args,
                                           {"read:error=EIO:when=1"}, reached, c.unreadable);
    ASSERT_TRUE(reached) << c.message;
    EXPECT_EQ(result.status, 4) << c.message;
    EXPECT_EQ(result.err, std::string(c.message) + "\r\nmescopy: " + c.unreadable +
                              ": cannot be read: Input/output error\r\n");
    EXPECT_EQ(readFile(f.out), "old\r\n");
    EXPECT_EQ(checks::namesIn(f.dir.path()),
              (std::vector<std::string>{"LIST.TXT", "MES00.LOG", "NEW.LOG", "THREAD.DAT"}));
  }
}

// The bad switches are an unknown action, an unknown selection (twice), a missing selection and an
// empty argument. All other arguments are given, so the switch alone decides the outcome, and the
// message quotes it exactly as typed, even when empty.
TEST(MescopyFailures, AnUnknownSwitchLetterEndsWithThreeAndSaysWhy) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "DDDD"));
  writeFile(f.out, "untouched\r\n");
  for (const char* bad : {"-XN", "-DX", "-D", "", "-CZ"}) {
    RunResult result = mescopy({bad, f.title, f.mes, f.out, f.data});
    EXPECT_EQ(result.status, 3) << bad;
    EXPECT_EQ(result.err, "mescopy: switch \"" + std::string(bad) +
                              "\": the action must be C or D and the selection N, T or C (-CN, "
                              "-DT, -CC, ...)\r\n")
        << bad;
    EXPECT_EQ(readFile(f.out), "untouched\r\n") << bad;
  }
}

// Selection N needs the switch, the list and the log. T and C need all five arguments, because the
// data file is found by its position after the new file; "-DC" with four is therefore still too
// few.
TEST(MescopyFailures, AMissingArgumentPrintsTheUsage) {
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  writeFile(f.title, fixtures::headerList(log, "CCCC"));
  const std::string usage = "usage: mescopy -XY TitleFile MESFile [NewMESFile [DataFile]]\r\n";
  std::vector<std::vector<std::string>> cases = {
      {}, {"-CN"}, {"-CN", f.title}, {"-CT", f.title, f.mes}, {"-DC", f.title, f.mes, f.out}};
  for (const auto& args : cases) {
    RunResult result = mescopy(args);
    // The cases have 0 to 4 arguments, each a different number, so the count is enough to name the
    // one that failed.
    EXPECT_EQ(result.status, 3) << args.size();
    EXPECT_EQ(result.err, usage) << args.size();
    EXPECT_FALSE(fileExists(f.out));
  }
}

// ---- long options: this build's own, answered or refused before any file is opened ----

const std::string kSynopsis =
    "usage: mescopy -XY TitleFile MESFile [NewMESFile [DataFile]]\r\n"
    "       mescopy --help | --version\r\n"
    "  X: C           append the messages marked C to NewMESFile (again each run)\r\n"
    "     D           write MESFile without the messages marked D to NewMESFile\r\n"
    "  Y: N           TitleFile is a header list (mark in column 8)\r\n"
    "     T           TitleFile is a thread list (mark in column 0), with DataFile\r\n"
    "     C           like T, and each marked message takes its replies along\r\n"
    "  NewMESFile     the output; without it, standard output\r\n"
    "  DataFile       the data file threadix wrote with the thread list (T and C)\r\n"
    "  --help         this text\r\n"
    "  --version      the program's name and version\r\n"
    "example: mescopy -CC MES00.THR MES00.LOG SAVED.LOG MES00.THD\r\n";

// One command line with a long option, and the exact status and output it must give.
struct LongOptionCase {
  const char* name;
  std::vector<std::string> args;  // "L", "M", "O" stand for the list, the log and the output
  int status;
  std::string out, err;
};

// The case as the test's name shows it.
void PrintTo(const LongOptionCase& c, std::ostream* out) {
  *out << c.name;
}

class MescopyLongOptions : public ::testing::TestWithParam<LongOptionCase> {};

TEST_P(MescopyLongOptions, AreAnsweredOrRefusedBeforeAnyFileIsOpened) {
  const LongOptionCase& c = GetParam();
  Files f;
  Log log = fixtures::fourMessages();
  writeFile(f.mes, log.text);
  // All messages are marked D, so a run of "-DN" that went ahead in spite of the long option would
  // visibly change its output.
  writeFile(f.title, fixtures::headerList(log, "DDDD"));
  std::vector<std::string> args;
  // Puts the paths of this test in place of the three letters. Other arguments pass unchanged,
  // among them "NO.LST" and "NO.LOG", which name no file of the test's directory.
  for (const std::string& arg : c.args)
    args.push_back(arg == "L" ? f.title : arg == "M" ? f.mes : arg == "O" ? f.out : arg);
  RunResult result = mescopy(args);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  // Some cases name the log as its own output, so this comparison shows that the option was
  // handled before the log was replaced.
  EXPECT_EQ(readFile(f.mes), log.text);
  EXPECT_EQ(checks::namesIn(f.dir.path()), (std::vector<std::string>{"LIST.TXT", "MES00.LOG"}));
}

// A long option counts wherever it stands, even after complete file arguments. Known ones end with
// 0 and write to standard output; unknown ones end with 2, not the 3 of a bad switch, and print
// the synopsis on standard error after naming the word. Two dashes alone are refused as an unknown
// option and do not mark the end of the options.
INSTANTIATE_TEST_SUITE_P(
    MescopyCommandLine, MescopyLongOptions,
    ::testing::Values(
        LongOptionCase{"Help", {"--help"}, 0, kSynopsis, ""},
        LongOptionCase{"Version", {"--version"}, 0, "mescopy 1.0\r\n", ""},
        // Among files that would be changed or cannot be opened, still before any of them.
        LongOptionCase{"HelpAfterFiles", {"-DN", "L", "M", "M", "--help"}, 0, kSynopsis, ""},
        LongOptionCase{"VersionWithMissingFiles",
                       {"-CN", "NO.LST", "NO.LOG", "--version"},
                       0,
                       "mescopy 1.0\r\n",
                       ""},
        LongOptionCase{"UnknownWord",
                       {"-CN", "L", "M", "O", "--dry-run"},
                       2,
                       "",
                       "mescopy: unknown option --dry-run\r\n" + kSynopsis},
        LongOptionCase{"UnknownInPlaceOfTheSwitch",
                       {"--DN", "L", "M", "M"},
                       2,
                       "",
                       "mescopy: unknown option --DN\r\n" + kSynopsis},
        LongOptionCase{"TwoDashesAlone",
                       {"-DN", "L", "M", "--"},
                       2,
                       "",
                       "mescopy: unknown option --\r\n" + kSynopsis}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
