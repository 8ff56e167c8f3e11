// The browser's logic apart from the screen: list reading with offsets and ranges, message
// ranges, Shift-JIS conversion and widths, mark edits, cache names and freshness, the command
// lines of the suite's programs, and running a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "mesview/cache_store.h"
#include "mesview/child_process.h"
#include "mesview/list_display.h"
#include "mesview/list_index.h"
#include "mesview/log_lists.h"
#include "mesview/mark_edit.h"
#include "mesview/message_range.h"
#include "mesview/pager_text.h"
#include "mesview/print_message.h"
#include "mesview/sjis_text.h"
#include "mesview/suite_commands.h"
#include "support/list_formats.h"
#include "support/program_runner.h"

namespace {

using testsupport::closingLine;
using testsupport::kHeaderListFirstLine;
using testsupport::kThreadListFirstLine;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// "テスト" in Shift-JIS and in UTF-8.
const std::string kTestSjis = "\x83\x65\x83\x58\x83\x67";
// The three characters take six bytes in Shift-JIS, nine in UTF-8 and six screen columns; the
// width tests below count on these numbers.
const std::string kTestUtf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";

// Character widths depend on the process locale, so these tests switch to a UTF-8 one and go back
// to "C" afterwards, leaving other tests unaffected. If the locale is missing, the assertion in
// SetUp fails and the test body is not run.
class MesviewUtf8Locale : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// The check is an EXPECT because gtest's ASSERT macros can only be used in functions returning
// void. After a failed open the test therefore goes on with a file that is not open.
platform::File openFile(const std::string& path,
                        platform::OpenMode mode = platform::OpenMode::Read) {
  platform::File file;
  EXPECT_TRUE(file.open(path, mode)) << path;
  return file;
}

// A header list of type m: three messages at 0, 120 and 300; the closing line at 450.
std::string headerList() {
  return kHeaderListFirstLine + "00000000 00001       ABC01234 first title\r\n" +
         "00000120 00002 00001 DEF05678 " + kTestSjis + "\r\n" +
         "00000300C00003       GHI09999 third\r\n" + closingLine(450);
}

TEST(MesviewHeaderListIndex, EachLineRunsToTheNextOffsetAndTheClosingLineEndsTheLast) {
  TempDir dir;
  writeFile(dir.file("L.LST"), headerList());
  platform::File list = openFile(dir.file("L.LST"));
  mesview::ListIndex index = mesview::readHeaderList(list);
  ASSERT_FALSE(index.readFailed);
  ASSERT_EQ(index.entries.size(), 3u);
  struct Expected {
    std::uint64_t start, end;
    std::uint32_t lineNumber;
    char mark;
  };
  // The ends 120 and 300 come from the following lines' offsets, and 450 comes from the closing
  // line, which makes no entry itself.
  const Expected expected[] = {{0, 120, 2, ' '}, {120, 300, 3, ' '}, {300, 450, 4, 'C'}};
  // The expected offset is added up independently of the index: it starts behind the heading and
  // grows by each line's length plus 2 for CR LF, which lineLength leaves out.
  std::uint64_t lineOffset = kHeaderListFirstLine.size();
  for (std::size_t i = 0; i < 3; ++i) {
    const mesview::ListEntry& entry = index.entries[i];
    EXPECT_EQ(entry.start, expected[i].start) << i;
    EXPECT_EQ(entry.end, expected[i].end) << i;
    EXPECT_EQ(entry.lineNumber, expected[i].lineNumber) << i;
    EXPECT_EQ(entry.mark, expected[i].mark) << i;
    EXPECT_EQ(entry.markColumn, 8u);
    EXPECT_EQ(entry.headerIndex, i);
    EXPECT_EQ(entry.lineOffset, lineOffset) << i;
    // Comparing the line read from disk with the same slice of the source text checks lineOffset
    // and lineLength together.
    EXPECT_EQ(mesview::readListLine(list, entry) + "\r\n",
              headerList().substr(lineOffset, entry.lineLength + 2));
    lineOffset += entry.lineLength + 2;
  }
}

TEST(MesviewHeaderListIndex, LongOffsetsMoveTheMarkColumnAndACutListRunsToTheEndOfTheLog) {
  TempDir dir;
  // The offset has nine digits, which pushes the mark from column 8 to 9. No closing line follows,
  // so the end of the message is unknown and is given as kToEndOfLog.
  writeFile(dir.file("L.LST"), kHeaderListFirstLine + "123456789 00001       ABC01234 t\r\n");
  platform::File list = openFile(dir.file("L.LST"));
  mesview::ListIndex index = mesview::readHeaderList(list);
  ASSERT_EQ(index.entries.size(), 1u);
  EXPECT_EQ(index.entries[0].start, 123456789u);
  EXPECT_EQ(index.entries[0].markColumn, 9u);
  EXPECT_EQ(index.entries[0].end, mesview::kToEndOfLog);
}

TEST(MesviewHeaderListIndex, LeadingOffsetAndClosingLine) {
  // Seven digits are too few for an offset, although a number and a blank are there.
  EXPECT_FALSE(mesview::leadingOffset("1234567 x"));
  EXPECT_FALSE(mesview::leadingOffset("Ver 1.3"));
  auto offset = mesview::leadingOffset("00000849 00012");
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->value, 849u);
  EXPECT_EQ(offset->digits, 8u);
  std::string closing = closingLine(849);
  // List lines are examined without their line end, so the two bytes CR LF are cut off first.
  closing.resize(closing.size() - 2);
  EXPECT_TRUE(mesview::isClosingLine(closing, *mesview::leadingOffset(closing)));
  // A valid offset alone does not make a closing line; the text behind it decides.
  EXPECT_FALSE(mesview::isClosingLine("00000849 00012", *offset));
}

TEST(MesviewThreadListIndex, LineKOfTheDataFileGivesTheRangeLevelAndHeaderLine) {
  TempDir dir;
  // The tree has a first message, a reply below it and a third message back at the top level. Only
  // the reply carries a mark.
  std::string thread = kThreadListFirstLine + " " + testsupport::kTee + "00001 first\r\n" + "C" +
                       testsupport::kBar + testsupport::kCorner + "00002 reply\r\n" + " " +
                       testsupport::kCorner + "00003 third\r\n";
  // The data file begins with an empty line that stands opposite the heading of the thread list,
  // so line k of one file belongs to line k of the other. A record holds start, end, header index
  // and level.
  std::string data =
      "\r\n00000000 00000120 00000 000\r\n00000120 00000300 00001 001\r\n"
      "00000300 00000450 00002 000\r\n";
  writeFile(dir.file("T.THR"), thread);
  writeFile(dir.file("T.THD"), data);
  platform::File list = openFile(dir.file("T.THR"));
  platform::File dataFile = openFile(dir.file("T.THD"));
  mesview::ListIndex index = mesview::readThreadList(list, dataFile);
  ASSERT_EQ(index.entries.size(), 3u);
  EXPECT_EQ(index.entries[1].start, 120u);
  EXPECT_EQ(index.entries[1].end, 300u);
  EXPECT_EQ(index.entries[1].level, 1u);
  EXPECT_EQ(index.entries[1].headerIndex, 1u);
  EXPECT_EQ(index.entries[1].mark, 'C');
  // In a thread list the mark comes before the tree cells, at column 0, and not behind an offset
  // as in a header list.
  EXPECT_EQ(index.entries[1].markColumn, 0u);
  EXPECT_EQ(index.entries[1].lineNumber, 3u);
  // The result is the index just past the subtree. From entry 0 at level 0 it takes in entry 1 at
  // level 1 and stops at entry 2, again level 0, giving 2. For the last entry it is the size of
  // the list, 3.
  EXPECT_EQ(mesview::subtreeEnd(index.entries, 0), 2u);
  EXPECT_EQ(mesview::subtreeEnd(index.entries, 1), 2u);
  EXPECT_EQ(mesview::subtreeEnd(index.entries, 2), 3u);
  EXPECT_EQ(mesview::countMarks(index.entries, 'C'), 1u);
}

TEST(MesviewThreadListIndex, DataRecords) {
  // The fields are decimal despite their leading zeros: "012" is level 12, not octal 10.
  auto record = mesview::parseDataRecord("00000120 00000300 00007 012");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->start, 120u);
  EXPECT_EQ(record->end, 300u);
  EXPECT_EQ(record->headerIndex, 7u);
  EXPECT_EQ(record->level, 12u);
  EXPECT_FALSE(mesview::parseDataRecord(""));
  // A record without its level field is refused as a whole instead of getting a default level.
  EXPECT_FALSE(mesview::parseDataRecord("00000120 00000300 00007"));
}

TEST(MesviewMarkEdits, OneByteOverwrittenInTheMarkColumnAndNothingElse) {
  TempDir dir;
  std::string path = dir.file("L.LST");
  writeFile(path, headerList());
  // Marks are written into the existing file in place, so the list must be open for writing as
  // well as reading.
  platform::File list = openFile(path, platform::OpenMode::ReadWriteCreate);
  mesview::ListIndex index = mesview::readHeaderList(list);
  ASSERT_EQ(index.entries.size(), 3u);
  // The three edits cover setting a mark on a blank twice, with different letters, and clearing an
  // existing C.
  EXPECT_EQ(mesview::writeMark(list, index.entries[0], 'C'), mesview::MarkError::none);
  EXPECT_EQ(mesview::writeMark(list, index.entries[1], 'D'), mesview::MarkError::none);
  EXPECT_EQ(mesview::writeMark(list, index.entries[2], ' '), mesview::MarkError::none);
  std::string expected = headerList();
  std::size_t first = kHeaderListFirstLine.size();
  // The expected text is the original with three bytes exchanged, so comparing the whole file also
  // shows that no other byte moved or changed. The marks sit 8 bytes into their lines, right
  // behind the offset digits.
  expected[first + 8] = 'C';
  expected[expected.find("00000120 ") + 8] = 'D';
  expected[expected.find("00000300C") + 8] = ' ';
  EXPECT_EQ(readFile(path), expected);
  // writeMark also updates the entry in memory; otherwise the next edit of this line would be
  // taken for a change made on the disk.
  EXPECT_EQ(index.entries[0].mark, 'C');
}

TEST(MesviewMarkEdits, ALineChangedOnTheDiskOrTooShortIsNotMarked) {
  TempDir dir;
  std::string path = dir.file("L.LST");
  writeFile(path, headerList());
  platform::File list = openFile(path, platform::OpenMode::ReadWriteCreate);
  mesview::ListIndex index = mesview::readHeaderList(list);
  mesview::ListEntry stale = index.entries[0];
  // writeMark compares the byte on the disk with the mark in the entry before it writes. The file
  // has a blank there and the entry says D, so the edit is refused.
  stale.mark = 'D';  // the index believes another mark is there
  EXPECT_EQ(mesview::writeMark(list, stale, 'C'), mesview::MarkError::changed);
  mesview::ListEntry shortLine = index.entries[0];
  // Column 8 is the ninth byte of the line, so a line of 8 bytes ends just before it.
  shortLine.lineLength = 8;
  EXPECT_EQ(mesview::writeMark(list, shortLine, 'C'), mesview::MarkError::noColumn);
  // Both refusals must leave the file as it was.
  EXPECT_EQ(readFile(path), headerList());
}

TEST(MesviewMessageRanges, TheRangeIsReadAndChecked) {
  TempDir dir;
  // Each line is 7 bytes long with its CR LF, so lines start at 0, 7 and 14 and the log ends at
  // 21.
  std::string log = "LINE1\r\nLINE2\r\nLINE3\r\n";
  writeFile(dir.file("M.LOG"), log);
  platform::File file = openFile(dir.file("M.LOG"));
  struct Case {
    std::uint64_t start, end;
    mesview::RangeError error;
    std::string bytes;
  };
  // An end past the log is cut to its size: 14 to 9999 gives the last line. A start must be the
  // first byte of a line, which 3 is not, and must lie before the end of the log, which 21 does
  // not. Equal start and end make an empty range, reported as an error of its own.
  const Case cases[] = {
      {0, 7, mesview::RangeError::none, "LINE1\r\n"},
      {7, mesview::kToEndOfLog, mesview::RangeError::none, "LINE2\r\nLINE3\r\n"},
      {14, 9999, mesview::RangeError::none, "LINE3\r\n"},
      {3, 7, mesview::RangeError::notLineStart, ""},
      {21, 30, mesview::RangeError::beyondLog, ""},
      {7, 7, mesview::RangeError::empty, ""},
  };
  for (const Case& c : cases) {
    mesview::MessageBytes message = mesview::readMessageRange(file, c.start, c.end);
    EXPECT_EQ(message.error, c.error) << c.start;
    EXPECT_EQ(message.bytes, c.bytes) << c.start;
  }
  // The last argument limits the bytes read: 5 of the 21 arrive, and truncated tells that the
  // message went on.
  mesview::MessageBytes cut = mesview::readMessageRange(file, 0, 21, 5);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.bytes, "LINE1");
}

TEST_F(MesviewUtf8Locale, ShiftJisBecomesUtf8AndBrokenBytesOneReplacement) {
  mesview::ShiftJisConverter converter("UTF-8");
  ASSERT_TRUE(converter.ready());
  // ASCII, line ends and the control byte pass through unchanged; making control bytes visible is
  // left to the functions that prepare screen text.
  EXPECT_EQ(converter.convert(kTestSjis + "\r\nAB\x08"), kTestUtf8 + "\r\nAB\x08");
  // 0x83 is the first half of a double-byte character. The replacement is U+FFFD, three bytes in
  // UTF-8, and in the next case one replacement stands for both bytes while the Z behind them
  // survives.
  EXPECT_EQ(converter.convert("A\x83"), "A\xEF\xBF\xBD");      // cut double-byte character
  EXPECT_EQ(converter.convert("\x85\x40Z"), "\xEF\xBF\xBDZ");  // a code the table lacks
  EXPECT_EQ(converter.convert("\xB1"), "\xEF\xBD\xB1");        // half-width katakana
  // This is the name the C library gives ASCII in the "C" locale. Each character the target lacks
  // becomes one question mark, so the six bytes here give three.
  mesview::ShiftJisConverter ascii("ANSI_X3.4-1968");
  ASSERT_TRUE(ascii.ready());
  EXPECT_EQ(ascii.convert("A" + kTestSjis + "B"), "A???B");
}

TEST_F(MesviewUtf8Locale, ToolOutputThatIsUtf8AlreadyStays) {
  mesview::ShiftJisConverter converter("UTF-8");
  // Program messages can quote file names that are in UTF-8 already, and converting those again
  // would garble them.
  EXPECT_EQ(converter.convertToolOutput("mescopy: /tmp/" + kTestUtf8 + ": no such file\r\n"),
            "mescopy: /tmp/" + kTestUtf8 + ": no such file\r\n");
  // These bytes cannot be UTF-8, as 0x83 never starts a character there, so they are converted
  // from Shift-JIS.
  EXPECT_EQ(converter.convertToolOutput(kTestSjis), kTestUtf8);
}

TEST_F(MesviewUtf8Locale, WidthsAndFittingPrefixes) {
  // Three characters of two columns and two of one make 8.
  EXPECT_EQ(mesview::displayWidth(kTestUtf8 + "ab"), 8);
  // The result counts bytes, the limit columns: two characters fill 4 of the 5 columns and take 6
  // bytes, while a third would need 6 columns.
  EXPECT_EQ(mesview::prefixFittingWidth(kTestUtf8, 5), 6u);  // two characters, never half
  EXPECT_EQ(mesview::prefixFittingWidth("abc", 10), 3u);
  // At width 3 the first two characters stand alone, since two together need 4 columns. The third
  // leaves room for the a, and the b goes to a fourth piece.
  std::vector<std::string> pieces = mesview::wrapToWidth(kTestUtf8 + "ab", 3);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], "\xE3\x83\x86");
  EXPECT_EQ(pieces[2],
            "\xE3\x83\x88"
            "a");
  EXPECT_EQ(pieces[3], "b");
  // Empty text gives one empty piece rather than none, so an empty line still takes a row.
  EXPECT_EQ(mesview::wrapToWidth("", 10), std::vector<std::string>{""});
}

TEST_F(MesviewUtf8Locale, TreeCellsTakeTwoColumnsWhateverWidthTheBoxCharactersHave) {
  mesview::ShiftJisConverter converter("UTF-8");
  mesview::TreeGlyphs glyphs = mesview::makeTreeGlyphs(converter);
  // In this locale the box characters are one column wide: each gets a filler.
  EXPECT_EQ(glyphs.tee, "\xE2\x94\x9C\xE2\x94\x80");     // "├─"
  EXPECT_EQ(glyphs.corner, "\xE2\x94\x94\xE2\x94\x80");  // "└─"
  EXPECT_EQ(glyphs.bar, "\xE2\x94\x82 ");                // "│ "
  for (const std::string& cell : {glyphs.tee, glyphs.corner, glyphs.bar, glyphs.blank})
    EXPECT_EQ(mesview::displayWidth(cell), 2);
  // Level 2 means three tree cells behind the mark: a bar, a blank of two spaces and a corner. On
  // screen the bar's filler and the blank cell make the three spaces expected below.
  std::string line = "C" + testsupport::kBar + "  " + testsupport::kCorner + "00007 " + kTestSjis;
  EXPECT_EQ(mesview::threadLineText(line, 2, glyphs, converter),
            "C\xE2\x94\x82   \xE2\x94\x94\xE2\x94\x80"
            "00007 " +
                kTestUtf8);
  mesview::ThreadLineParts parts = mesview::splitThreadLine(line, 2);
  EXPECT_EQ(parts.cells,
            (std::vector<mesview::TreeCell>{mesview::TreeCell::Bar, mesview::TreeCell::Blank,
                                            mesview::TreeCell::Corner}));
  // Splitting converts nothing: the rest is still Shift-JIS.
  EXPECT_EQ(parts.rest, "00007 " + kTestSjis);
}

TEST_F(MesviewUtf8Locale, HeaderLinesAreShownFromTheirMarkColumn) {
  mesview::ShiftJisConverter converter("UTF-8");
  mesview::ListEntry entry;
  // Only the mark column is needed here. The text starts at that byte, so the eight offset digits
  // disappear and the mark C comes first.
  entry.markColumn = 8;
  EXPECT_EQ(mesview::headerLineText("00000120C00002 " + kTestSjis + "\x1b", entry, converter),
            "C00002 " + kTestUtf8 + "^[");
}

TEST(MesviewPagerText, LinesEndsControlBytesAndTabs) {
  // A tab fills up to the next multiple of 8, so b is followed by seven spaces. Control bytes are
  // shown as a caret and a letter or sign, and of an escape sequence just the escape byte is
  // changed. A last line without a line end counts too.
  EXPECT_EQ(mesview::screenLines("a\r\nb\tc\r\n \x08\r\n\x1b&6A\r\nlast"),
            (std::vector<std::string>{"a", "b       c", " ^H", "^[&6A", "last"}));
  // Only the pair CR LF is shortened; a lone CR stays in the text.
  EXPECT_EQ(mesview::withUnixLineEnds("a\r\nb\rc\r\n"), "a\nb\rc\n");
  EXPECT_TRUE(mesview::containsIgnoringCase("Hello World", "wORLD"));
  EXPECT_FALSE(mesview::containsIgnoringCase("Hello", "Help"));
}

TEST(MesviewCacheNames, DirectoryNameAndStamp) {
  EXPECT_EQ(mesview::cacheDirectoryFor("/x/cache", "/home/u"), "/x/cache/mesview");
  EXPECT_EQ(mesview::cacheDirectoryFor("", "/home/u"), "/home/u/.cache/mesview");
  // A relative cache path is ignored in favour of the home directory, as the XDG base directory
  // rules ask.
  EXPECT_EQ(mesview::cacheDirectoryFor("relative", "/home/u"), "/home/u/.cache/mesview");
  // With neither path known, the empty result says that there is no place for a cache.
  EXPECT_EQ(mesview::cacheDirectoryFor("", ""), "");
  // The blank and the byte outside ASCII each become an underscore.
  EXPECT_EQ(mesview::readableStem("/a/b/MES 00\x81.LOG"), "MES_00_.LOG");
  // A leading dot would make the cache files hidden, so the stem gets "log" in front.
  EXPECT_EQ(mesview::readableStem("/a/.hidden"), "log.hidden");
  EXPECT_EQ(mesview::pathHash(""), "cbf29ce484222325");
  // Both logs have the same readable stem, so only the hash of the full path keeps their sets
  // apart.
  EXPECT_NE(mesview::pathHash("/a/MES00.LOG"), mesview::pathHash("/b/MES00.LOG"));
  mesview::LogStamp stamp{1, 2, 3, 4};
  EXPECT_EQ(mesview::formatStamp(stamp), "1 2 3 4\n");
  EXPECT_EQ(mesview::parseStamp("1 2 3 4\n"), stamp);
  EXPECT_FALSE(mesview::parseStamp("1 2 3\n"));
  // The final newline is required, so a stamp cut short, such as "1 2 3 4" out of "1 2 3 45",
  // cannot pass for a whole one.
  EXPECT_FALSE(mesview::parseStamp("1 2 3 4"));
}

TEST(MesviewCacheNames, TwoLogsNeverShareASetAndAChangedLogIsNotFresh) {
  TempDir dir;
  std::string cache = dir.file("cache/mesview");
  ASSERT_TRUE(mesview::prepareCacheDirectory(cache));
  struct stat info {};
  ASSERT_EQ(::stat(cache.c_str(), &info), 0);
  // The mask leaves out the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::string logPath = dir.file("MES00.LOG");
  writeFile(logPath, "LOG\r\n");
  // A set of another log under the name this log would get: this log takes the next name.
  std::string name = mesview::readableStem(logPath) + "-" + mesview::pathHash(logPath);
  // The .source file records which log a set belongs to. Naming a different log here imitates two
  // paths with the same stem and hash, which leads to the suffix -2.
  writeFile(cache + "/" + name + ".source", "/somewhere/else.LOG\n");
  auto set = mesview::cacheSetFor(cache, logPath);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->base, cache + "/" + name + "-2");
  EXPECT_EQ(readFile(set->sourceFile), logPath + "\n");
  // The second lookup finds the log's own path in the -2 source file and returns that set again
  // instead of moving on to another suffix.
  auto again = mesview::cacheSetFor(cache, logPath);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->base, set->base);
  EXPECT_EQ(mesview::sourceOfCachedList(set->headerList), logPath);

  writeFile(set->headerList, "list");
  // The list exists by now, but without a stamp nothing ties it to the present state of the log.
  EXPECT_FALSE(mesview::isFresh(*set, logPath));  // no stamp yet
  ASSERT_TRUE(
      mesview::writeSmallFile(set->stampFile, mesview::formatStamp(*mesview::stampOf(logPath))));
  EXPECT_TRUE(mesview::isFresh(*set, logPath));
  // The log grows from 5 to 11 bytes, so the stored stamp no longer describes it.
  writeFile(logPath, "LOG\r\nMORE\r\n");
  EXPECT_FALSE(mesview::isFresh(*set, logPath));
}

TEST(MesviewSuiteCommands, ListingsSummariesAndCommandLines) {
  EXPECT_EQ(mesview::listingNames("FORUM1\r\nMAIL\r\n\r\nlast"),
            (std::vector<std::string>{"FORUM1", "MAIL", "last"}));
  EXPECT_TRUE(mesview::isLogName("MES00.LOG"));
  EXPECT_TRUE(mesview::isLogName("mes00.log"));
  EXPECT_TRUE(mesview::isLogName("MES00.ALL"));
  EXPECT_FALSE(mesview::isLogName("MES00.LST"));
  EXPECT_FALSE(mesview::isLogName(".LOG"));
  EXPECT_EQ(mesview::summaryLine("95/01/02=00123 ...byte\r\n"), "95/01/02=00123 ...byte");
  // The dot in the directory name b.c must not be taken for the start of an extension, neither
  // with an extension present nor, as in the next case, without one.
  EXPECT_EQ(mesview::archiveFor("/a/b.c/MES00.LOG"), "/a/b.c/MES00.ALL");
  EXPECT_EQ(mesview::archiveFor("/a/b.c/MES00"), "/a/b.c/MES00.ALL");
  EXPECT_EQ(mesview::ageCommand("lf", "/a/M.LOG", true),
            (std::vector<std::string>{"lf", "--dry-run", "/a/M.LOG", "/a/M.ALL"}));
  EXPECT_EQ(mesview::mescopyCommand("mc", 'C', 'C', "T", "L", "O", "D"),
            (std::vector<std::string>{"mc", "-CC", "T", "L", "O", "D"}));
  // An empty data file adds no argument at all; an empty string would still reach the program as
  // an operand.
  EXPECT_EQ(mesview::mescopyCommand("mc", 'D', 'N', "T", "L", "L", ""),
            (std::vector<std::string>{"mc", "-DN", "T", "L", "L"}));
  EXPECT_EQ(mesview::markmoveCommand("mm", "T", "D", "H"),
            (std::vector<std::string>{"mm", "-M", "T", "D", "H", "H"}));
  EXPECT_TRUE(mesview::refusedDryRun(2, "logfold: unknown option --dry-run\r\n"));
  EXPECT_FALSE(mesview::refusedDryRun(0, ""));
  // Another failure, with a different status and no mention of the option, must not be taken for a
  // missing preview.
  EXPECT_FALSE(mesview::refusedDryRun(255, "non .CFGfile err"));
}

TEST(MesviewLogLayout, HeaderListTypeAndCommandString) {
  // The bracketed date behind the number selects type h. The other forms give m, with or without a
  // banner line before them, and so does an empty text.
  EXPECT_EQ(mesview::tabuloTypeFor("banner\r\n001  [24/03/01 10:00]  ABC01234      t\r\n"), 'h');
  EXPECT_EQ(mesview::tabuloTypeFor("banner\r\n001/001 ABC01234 x\r\n"), 'm');
  EXPECT_EQ(mesview::tabuloTypeFor("00001/00001 ABC01234\r\n"), 'm');
  EXPECT_EQ(mesview::tabuloTypeFor(""), 'm');
  // The two types differ in their limit options: m gets -C and -P, h gets -E.
  EXPECT_EQ(mesview::tabuloCommand('m', "a.log", "a.LST"),
            "-tm -S1 -C999999999 -P99999 -Ia.log -Oa.LST");
  EXPECT_EQ(mesview::tabuloCommand('h', "a.log", "a.LST"), "-th -S1 -E999999999 -Ia.log -Oa.LST");
}

TEST(MesviewPrintOperands, FileKindsAndDecimalNumbers) {
  EXPECT_EQ(mesview::kindOfFile(kHeaderListFirstLine), mesview::ListFileKind::HeaderList);
  EXPECT_EQ(mesview::kindOfFile(kThreadListFirstLine), mesview::ListFileKind::ThreadList);
  // A file whose first line is neither list heading is taken for a log.
  EXPECT_EQ(mesview::kindOfFile("001/001 ABC01234\r\n"), mesview::ListFileKind::Log);
  std::uint64_t value = 0;
  EXPECT_TRUE(mesview::parseDecimal("00000849", value));
  EXPECT_EQ(value, 849u);  // leading zeros are no octal
  EXPECT_FALSE(mesview::parseDecimal("12a", value));
  EXPECT_FALSE(mesview::parseDecimal("", value));
  // The value is unsigned, so a sign is refused instead of wrapping around to a huge number.
  EXPECT_FALSE(mesview::parseDecimal("-1", value));
}

TEST(MesviewChildProcesses, ArgumentsReachTheProgramUnchangedAndBothStreamsComeBack) {
  // The second "sh" becomes $0, and the three strings behind it are the arguments. printf puts a
  // bar after each one, which shows where it ends: the blank splits nothing, and the substitution
  // and the star arrive as plain text.
  mesview::ChildResult result = mesview::runChild(
      "/bin/sh",
      {"sh", "-c", "printf '%s|' \"$@\"; echo oops >&2; exit 3", "sh", "a b", "$(rm -rf /)", "*"});
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.out, "a b|$(rm -rf /)|*|");
  EXPECT_EQ(result.err, "oops\n");
  EXPECT_EQ(result.status, 3);
  // The limit keeps the first 4 of the 9 bytes and sets truncated.
  mesview::ChildResult limited = mesview::runChild("/bin/sh", {"sh", "-c", "printf 123456789"}, 4);
  EXPECT_EQ(limited.out, "1234");
  EXPECT_TRUE(limited.truncated);
  // A program that cannot be executed is reported through started and systemError, apart from the
  // exit status of one that ran.
  mesview::ChildResult missing = mesview::runChild("/nonexistent/program", {"program"});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.systemError, 0);
}

TEST(MesviewChildProcesses, ProgramsBesideTheBrowserComeFirstAndEmptyPathEntriesAreSkipped) {
  TempDir dir;
  ::mkdir(dir.file("bin").c_str(), 0755);
  ::mkdir(dir.file("path").c_str(), 0755);
  // logfold exists in both directories and other only on the search path, so the lookups below can
  // tell which place was used.
  for (const std::string& place :
       {dir.file("bin/logfold"), dir.file("path/logfold"), dir.file("path/other")}) {
    writeFile(place, "#!/bin/sh\n");
    ::chmod(place.c_str(), 0755);
  }
  EXPECT_EQ(mesview::findProgram("logfold", dir.file("bin"), dir.file("path")),
            dir.file("bin/logfold"));
  // Empty entries in a search path traditionally mean the current directory. The two in front here
  // are passed over, and the search goes on to the real directory.
  EXPECT_EQ(mesview::findProgram("other", dir.file("bin"), "::" + dir.file("path")),
            dir.file("path/other"));
  EXPECT_EQ(mesview::findProgram("none", dir.file("bin"), dir.file("path")), "");
  EXPECT_EQ(mesview::findProgram("logfold", "", ""), "");
}

TEST(MesviewTabuloLibrary, LookedForBesideTheProgramThenInTheLibraryDirectoryThenByTheLoader) {
  // This compares names alone, so nothing has to exist on the disk. The order is part of the
  // result, as load takes the first candidate that works.
  EXPECT_EQ(mesview::tabuloCandidates("/opt/x/bin"),
            (std::vector<std::string>{"/opt/x/bin/libtabulo32.so",
                                      "/opt/x/bin/../lib/libtabulo32.so", "libtabulo32.so"}));
}

}  // namespace
