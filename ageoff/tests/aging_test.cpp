// Whole runs of the program on small logs of each layout: the archive and the log byte for
// byte afterwards.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

// One row of the table: the log before a run, the options, and the bytes expected afterwards. Each
// row gives a D date, so the base day never comes from the clock and the results do not change
// with the day the tests run.
struct AgingCase {
  const char* name;
  // The order counts, because options are applied one after another: D sets the days back to 0, so
  // "d7" has an effect after a D and none before it.
  std::vector<std::string> options;
  std::string log;
  std::string archive;  // expected archive (the archive does not exist before)
  // False when the run moves every message. The program then deletes the log instead of leaving an
  // empty one, so both outcomes have to be stated in the row.
  bool logKept;
  std::string newLog;  // expected log when kept
};

// Test output names a row by its description.
void PrintTo(const AgingCase& row, std::ostream* out) {
  *out << row.name;
}

// Empty on purpose: it gives the three layout tables below one suite name, so the single test body
// runs over the rows of each.
class AgeoffAging : public testing::TestWithParam<AgingCase> {};

// Runs the program once in a fresh directory and checks everything the run leaves behind. The
// checks are EXPECT, not ASSERT, so one failing row reports its archive, log and leftover files
// together.
TEST_P(AgeoffAging, WritesArchiveAndLogExactly) {
  const AgingCase& c = GetParam();
  testsupport::TempDir dir;
  AgeResult result = runAger(dir, c.log, c.options);
  EXPECT_EQ(result.run.status, 0) << c.name;
  // A successful run prints nothing on standard output, so a stray message fails the row even when
  // both files are right.
  EXPECT_EQ(result.run.out, "") << c.name;
  EXPECT_TRUE(result.archiveExists) << c.name;
  EXPECT_EQ(result.archive, c.archive) << c.name;
  // Checked in both directions: a log that should be gone but remains fails here, as does a kept
  // one that is missing.
  EXPECT_EQ(result.logExists, c.logKept) << c.name;
  // In the rows where the log is deleted newLog is just a filler "", so there is nothing to
  // compare.
  if (c.logKept) {
    EXPECT_EQ(result.log, c.newLog) << c.name;
  }
  // Work files of the rewrite must be gone after the run, whether the log was rewritten or
  // deleted.
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << c.name;
}

// Against the threshold 98/12/01, h1 is one day too old and h2 lies exactly on the threshold, so
// it is new. h3 is old as well, but rows place it after h2 to show that an old message behind a
// new one is not part of the old run.
const std::string h1 = hMessage(1, "98/11/30");
const std::string h2 = hMessage(2, "98/12/01");
const std::string h3 = hMessage(3, "98/11/02");
const std::string kH = "H";
// D takes the date as base day and sets the days to 0, so the threshold is 98/12/01 itself. A
// later "d7" makes it 98/12/01 minus 7, which is 98/11/24.
const std::string kD = "D98/12/01";

// The rewritten H log: an empty line, the kept messages, then one closing prompt without a line
// end. A closing prompt in the old log is dropped and this one written, so kept must be passed
// without it or the expected text would hold two.
std::string hLog(const std::string& kept) {
  return kCrLf + kept + "HP>";
}

// Two rules decide what moves: the leading run of messages older than the threshold, and the
// messages beyond the keep count. With h2 + h3 and a count of 1 the old run is empty, as h2 is
// new, but 2 - 1 = 1 message still moves. Without a count the default of 300 applies, far above
// these logs, so the dates alone decide. The archive begins with an empty line in this layout. The
// cut at 37 bytes leaves a complete header without its line end.
INSTANTIATE_TEST_SUITE_P(
    HLayout, AgeoffAging,
    testing::Values(
        AgingCase{"threshold day stays, the day before moves",
                  {kH, kD},
                  h1 + h2,
                  kCrLf + h1,
                  true,
                  hLog(h2)},
        AgingCase{"first new message ends the old run",
                  {kH, kD},
                  h1 + h2 + h3,
                  kCrLf + h1,
                  true,
                  hLog(h2 + h3)},
        AgingCase{"keep count 0 moves every message, log deleted",
                  {kH, kD, "0"},
                  h2 + h2,
                  kCrLf + h2 + h2,
                  false,
                  ""},
        AgingCase{
            "keep count 1 with nothing old", {kH, kD, "1"}, h2 + h3, kCrLf + h2, true, hLog(h3)},
        AgingCase{"D then d puts the threshold seven days back",
                  {kH, "D98/12/01", "d7"},
                  hMessage(1, "98/11/23") + hMessage(2, "98/11/24") + h2,
                  kCrLf + hMessage(1, "98/11/23"),
                  true,
                  hLog(hMessage(2, "98/11/24") + h2)},
        AgingCase{"d then D puts the threshold on the date",
                  {kH, "d7", "D98/12/01"},
                  hMessage(1, "98/11/23") + hMessage(2, "98/11/24") + h2,
                  kCrLf + hMessage(1, "98/11/23") + hMessage(2, "98/11/24"),
                  true,
                  hLog(h2)},
        AgingCase{"99/12/31 is old on a threshold of 00/01/01",
                  {kH, "D00/01/01"},
                  hMessage(1, "99/12/31") + hMessage(2, "00/01/01"),
                  kCrLf + hMessage(1, "99/12/31"),
                  true,
                  hLog(hMessage(2, "00/01/01"))},
        AgingCase{"year 49 is old on a threshold in 99",
                  {kH, "D99/06/01"},
                  hMessage(1, "49/01/01") + hMessage(2, "48/01/01"),
                  kCrLf + hMessage(1, "49/01/01"),
                  true,
                  hLog(hMessage(2, "48/01/01"))},
        AgingCase{"prompt before a header is dropped",
                  {kH, kD, "0"},
                  h1 + "HP>READ NEW\r\n" + h2,
                  kCrLf + h1 + h2,
                  false,
                  ""},
        AgingCase{"prompt with a command before a body line is kept",
                  {kH, kD, "0"},
                  h1 + "HP>READ NEW\r\nafter\r\n" + h2,
                  kCrLf + h1 + "HP>READ NEW\r\nafter\r\n" + h2,
                  false,
                  ""},
        AgingCase{"a prompt line HP> with its line end is longer than HP> and kept",
                  {kH, kD, "0"},
                  h1 + "HP>\r\nafter\r\n" + h2,
                  kCrLf + h1 + "HP>\r\nafter\r\n" + h2,
                  false,
                  ""},
        AgingCase{"prompt and no-message notice are both dropped",
                  {kH, kD, "0"},
                  h1 + "HP>READ NEW\r\n" + kNotice + "tail\r\n" + h2,
                  kCrLf + h1 + "tail\r\n" + h2,
                  false,
                  ""},
        AgingCase{
            "the notice counts only as a whole line",
            {kH, kD, "0"},
            h1 + "HP>READ NEW\r\n" + kNotice.substr(0, kNotice.size() - 2) + "\n" + h2,
            kCrLf + h1 + "HP>READ NEW\r\n" + kNotice.substr(0, kNotice.size() - 2) + "\n" + h2,
            false,
            ""},
        AgingCase{"two prompts in a row: the first judged by the second, the second unexamined",
                  {kH, kD, "0"},
                  h1 + "HP>ONE\r\nHP>TWO\r\n" + h2,
                  kCrLf + h1 + "HP>ONE\r\nHP>TWO\r\n" + h2,
                  false,
                  ""},
        AgingCase{"the closing prompt of a log is dropped",
                  {kH, kD, "0"},
                  h1 + h2 + "HP>",
                  kCrLf + h1 + h2,
                  false,
                  ""},
        AgingCase{"prompt rules apply to the kept part too",
                  {kH, kD},
                  h1 + h2 + "HP>READ NEW\r\n" + h3 + "HP>x\r\n" + kNotice + "HP>",
                  kCrLf + h1,
                  true,
                  hLog(h2 + h3)},
        AgingCase{"a header in the last line without LF is not counted",
                  {kH, kD},
                  h1 + hHeader(2, "98/11/30").substr(0, 37),
                  kCrLf + h1,
                  true,
                  hLog(hHeader(2, "98/11/30").substr(0, 37) + kCrLf)},
        AgingCase{"a last line without line end in the kept part stays, with a line end",
                  {kH, kD},
                  h1 + h2 + "cut off",
                  kCrLf + h1,
                  true,
                  hLog(h2 + "cut off\r\n")},
        AgingCase{"a last prompt line without line end gets one before the closing prompt",
                  {kH, kD},
                  h1 + h2 + "HP>READ NEW",
                  kCrLf + h1,
                  true,
                  hLog(h2 + "HP>READ NEW\r\n")},
        AgingCase{"an end-of-file mark after a last prompt line is left out",
                  {kH, kD},
                  h1 + h2 + "HP>READ NEW\x1a",
                  kCrLf + h1,
                  true,
                  hLog(h2 + "HP>READ NEW\r\n")},
        AgingCase{"the closing prompt with an end-of-file mark is dropped",
                  {kH, kD},
                  h1 + h2 + "HP>\x1a",
                  kCrLf + h1,
                  true,
                  hLog(h2)},
        AgingCase{"a last line without line end goes with its moved message",
                  {kH, kD, "0"},
                  h2 + "cut off",
                  kCrLf + h2 + "cut off\r\n",
                  false,
                  ""},
        AgingCase{"an end-of-file mark is not carried into the archive",
                  {kH, kD, "0"},
                  h2 + "\x1a",
                  kCrLf + h2,
                  false,
                  ""},
        AgingCase{"a long line is read in pieces: a header after 2049 bytes starts a message",
                  {kH, kD},
                  h1 + std::string(2049, 'x') + hHeader(2, "98/11/29") + h2,
                  kCrLf + h1 + std::string(2049, 'x') + hHeader(2, "98/11/29"),
                  true,
                  hLog(h2)}),
    ageoff_test::caseName<AgingCase>);

const std::string m1 = mMessage(mDated(1, "98/11/30"), 1);
const std::string m2 = mMessage(mDated(2, "98/12/01"), 2);
// A forwarded header has a full date at the same columns as a dated one, so this message is judged
// by its date and counts as old.
const std::string mF = mMessage(mForwarded(3, "98/11/01"), 3);
// This header and the month and day one below are classified as undated. They have no age of their
// own and follow their neighbours: moved inside an old run, kept after a new message.
const std::string mS = mMessage(mShort(4), 4);
const std::string mMD = mMessage(mMonthDay(5, "01/01"), 5);
const std::string kM = "M";

// Unlike the H layout, the archive gets no leading empty line and the log no closing prompt. A
// cut-off last line gains a line end when it moves to the archive but stays as it was in a kept
// log. The "MAIL>" line before the first message ends up in neither file.
INSTANTIATE_TEST_SUITE_P(
    MLayout, AgeoffAging,
    testing::Values(
        AgingCase{"threshold day stays, the day before moves",
                  {kM, kD},
                  "MAIL>\r\n" + m1 + m2,
                  m1,
                  true,
                  kCrLf + m2},
        AgingCase{"forwarded header is dated, undated ones join the run",
                  {kM, kD},
                  mF + mS + mMD + m2 + m1,
                  mF + mS + mMD,
                  true,
                  kCrLf + m2 + m1},
        AgingCase{"an undated message after the run stays",
                  {kM, kD},
                  m1 + m2 + mS,
                  m1,
                  true,
                  kCrLf + m2 + mS},
        AgingCase{"every message moved: log deleted", {kM, kD, "0"}, m2 + mS, m2 + mS, false, ""},
        AgingCase{"a last line without line end goes with its moved message",
                  {kM, kD, "0"},
                  m2 + "cut off",
                  m2 + "cut off\r\n",
                  false,
                  ""},
        AgingCase{"a closing prompt goes with the last moved message",
                  {kM, kD, "0"},
                  m2 + "MAIL>",
                  m2 + "MAIL>\r\n",
                  false,
                  ""},
        AgingCase{"a partial last line after a kept message stays in the log",
                  {kM, kD},
                  m1 + m2 + "cut off",
                  m1,
                  true,
                  kCrLf + m2 + "cut off"},
        AgingCase{"a short kept message is not deleted with the short log",
                  {kM, kD, "1"},
                  m2 + mShort(4),
                  m2,
                  true,
                  kCrLf + mShort(4)}),
    ageoff_test::caseName<AgingCase>);

const std::string p1 = plainMessage("101", "98/11/30");
const std::string p2 = plainMessage("102", "98/12/01");
// The body ends in an empty line, which must not be taken for the end of the message: the plain
// terminator is exactly space, backspace, CR, LF.
const std::string p3 = plainMessage("103", "98/11/02", "three\r\n" + kCrLf);

// Text between plain messages belongs to none of them, so it is lost between moved messages but
// survives after the first kept one. In the row with three messages and a count of 1, 3 - 1 = 2
// move, and "banner", "prompt" and "junk" vanish while "more" stays. The start line "5/" shows
// that a leading digit is enough to begin a message, even one without a date.
INSTANTIATE_TEST_SUITE_P(
    PlainLayout, AgeoffAging,
    testing::Values(
        AgingCase{"threshold day stays, the day before moves",
                  {kD},
                  p1 + p2,
                  plainArchived(p1),
                  true,
                  kCrLf + p2},
        AgingCase{"first new message ends the old run",
                  {kD},
                  p1 + p2 + p3,
                  plainArchived(p1),
                  true,
                  kCrLf + p2 + p3},
        AgingCase{"lines between messages are never written",
                  {kD, "1"},
                  "banner\r\n" + p1 + "prompt\r\n\r\n" + p3 + "junk\r\n" + p2 + "more\r\n",
                  plainArchived(p1) + plainArchived(p3),
                  true,
                  kCrLf + p2 + "more\r\n"},
        AgingCase{"lines between kept messages stay",
                  {kD},
                  p1 + "junk\r\n" + p2 + "between\r\n" + p3,
                  plainArchived(p1),
                  true,
                  kCrLf + p2 + "between\r\n" + p3},
        AgingCase{"keep count 0 moves every message",
                  {kD, "0"},
                  p2 + p3,
                  plainArchived(p2) + plainArchived(p3),
                  false,
                  ""},
        AgingCase{"a start line in the last line without LF is not counted",
                  {kD},
                  p1 + "104/x",
                  plainArchived(p1),
                  true,
                  kCrLf + "104/x"},
        AgingCase{"a last line without line end goes with its moved message",
                  {kD, "0"},
                  p2 + "104/x\r\n" + plainDateLine("01", "98/12/05") + "body\r\ncut off",
                  plainArchived(p2) + "104/x\r\n" + plainDateLine("01", "98/12/05") +
                      "body\r\ncut off\r\n\r\n",
                  false,
                  ""},
        AgingCase{"an end-of-file mark after the last message is dropped",
                  {kD, "0"},
                  p2 + "\x1a",
                  plainArchived(p2),
                  false,
                  ""},
        AgingCase{"a short kept message is not deleted with the short log",
                  {kD, "1"},
                  p1 + "5/\r\n 01\r\n" + kTerminator,
                  plainArchived(p1),
                  true,
                  kCrLf + "5/\r\n 01\r\n" + kTerminator}),
    ageoff_test::caseName<AgingCase>);

// An archive that exists already is appended to.
TEST(AgeoffAgingRuns, AppendsToAnExistingArchive) {
  testsupport::TempDir dir;
  std::string before = "earlier\r\n";
  // The last argument is the content the archive has before the run.
  AgeResult result = runAger(dir, h1 + h2, {"H", "D98/12/01"}, &before);
  EXPECT_EQ(result.run.status, 0);
  // The empty line that opens a new H archive is also written between the earlier content and the
  // moved message.
  EXPECT_EQ(result.archive, before + kCrLf + h1);
  EXPECT_EQ(result.log, hLog(h2));
}

TEST(AgeoffAgingRuns, NothingToMoveLeavesBothFilesUntouched) {
  testsupport::TempDir dir;
  // Neither message is old: h2 lies on the threshold, and year 48 is read as later than 98. Two
  // messages are also far below the default keep count of 300.
  std::string log = h2 + hMessage(4, "48/01/01");
  testsupport::writeFile(dir.file("MES00.LOG"), log);
  // Equal content alone would not reveal a log rewritten with the same bytes, so the modification
  // time is taken after the log is written and before the program starts.
  std::int64_t before = testsupport::modificationTimeNs(dir.file("MES00.LOG"));
  testsupport::RunOptions options;
  // The paths passed below are bare file names, so the program has to run inside the temporary
  // directory.
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"),
                                     {"MES00.LOG", "MES00.ALL", "H", "D98/12/01"}, options);
  // Having nothing to move counts as success, and the archive must not even be created empty.
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), log);
  EXPECT_EQ(testsupport::modificationTimeNs(dir.file("MES00.LOG")), before);
}

// A log ending in an incomplete last piece keeps it in the rewritten log.
TEST(AgeoffAgingRuns, AKeptLogEndsExactlyAsTheOldOne) {
  testsupport::TempDir dir;
  // Longer than one 2049-byte piece, so the tail is read as 2049 bytes and then 951 without a line
  // end. Both must reach the new log with nothing added between or after them.
  std::string tail = std::string(3000, 'y');
  AgeResult result = runAger(dir, p1 + p2 + tail, {"D98/12/01"});
  EXPECT_EQ(result.archive, plainArchived(p1));
  EXPECT_EQ(result.log, kCrLf + p2 + tail);
}

}  // namespace
