// The fields mescopy takes from list lines, and the selection table built from them.
#include "mescopy/list_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mescopy/selection.h"
#include "platform/file.h"
#include "support/case_text.h"
#include "support/program_runner.h"

namespace {

using mescopy::SelectionEntry;

// All the lines ListReader gives for `content`, read in blocks of `capacity` bytes.
std::vector<std::string> readLines(const std::string& content, std::size_t capacity) {
  // The directory must outlive the reading, so it is held until the function returns; the lines
  // are given back as copies.
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("list"), content);
  platform::File file;
  EXPECT_TRUE(file.open(dir.file("list"), platform::OpenMode::Read));
  mescopy::ListReader reader(file, capacity);
  std::vector<std::string> lines;
  // One string is reused for all lines, and push_back copies it before the next call overwrites
  // it.
  for (std::string line; reader.next(line);) lines.push_back(line);
  // The loop ends whenever next() returns false, so this check keeps a read error from passing as
  // a short list.
  EXPECT_FALSE(reader.failed());
  return lines;
}

// The same content must give the same lines whether a block ends between CR and LF (16), just
// after the LF (17), or holds everything (1024).
TEST(MescopyListReader, ReadsTextModeLinesWholeAcrossBlocks) {
  std::string longLine(300, 'x');
  // With 16-byte blocks a CR and its LF fall into different blocks, and the long line spans
  // many; a lone CR stays in its line, and reading ends at 0x1A.
  std::string content = "0123456789abcde\r\n" + longLine + "\r\n" + "a\rb\n" + "\r\r\n" + "last\r" +
                        "\x1A" + "after\r\n";
  // Only the CR directly before a LF is dropped, so "\r\r\n" becomes "\r\n". The last line is cut
  // by the 0x1A byte: it keeps its CR and gets no "\n".
  std::vector<std::string> expected = {"0123456789abcde\n", longLine + "\n", "a\rb\n", "\r\n",
                                       "last\r"};
  for (std::size_t capacity : {16u, 17u, 1024u})
    EXPECT_EQ(readLines(content, capacity), expected) << capacity;
  // No bytes, or a 0x1A byte at the very start, give no line at all rather than one empty line.
  EXPECT_TRUE(readLines("", 16).empty());
  EXPECT_TRUE(readLines("\x1A"
                        "text\r\n",
                        16)
                  .empty());
}

// The mark is an int so that -1 can say the line ends before the mark column. Bytes above 0x7F
// come as positive values, as 0x81 does below, and cannot be mistaken for it.
struct TitleCase {
  const char* line;
  std::uint64_t offset;
  int mark;
};

// The case as the test's name shows it.
void PrintTo(const TitleCase& c, std::ostream* out) {
  *out << testsupport::caseText(c.line);
}

class MescopyTitleLines : public ::testing::TestWithParam<TitleCase> {};

// The mark is the byte in column 8, or the one after the digits when the offset is longer. So
// "00001234\n" has its line end as the mark, while the seven digits of "0000123" leave no mark
// column.
TEST_P(MescopyTitleLines, GiveTheOffsetAndTheMarkColumn) {
  const TitleCase& c = GetParam();
  mescopy::TitleLine parsed = mescopy::parseTitleLine(c.line);
  EXPECT_EQ(parsed.offset, c.offset) << c.line;
  EXPECT_EQ(parsed.mark, c.mark) << c.line;
}

// The held value is 2^60 - 1, the same ceiling as UINT64_MAX / 16 in the header list scan's cases.
// The mark after such a long run of digits is still found.
INSTANTIATE_TEST_SUITE_P(
    MescopyHeaderLists, MescopyTitleLines,
    ::testing::Values(TitleCase{"00001234C00005       SUZUKI Hello\n", 1234, 'C'},
                      TitleCase{"00001234 00005       SUZUKI Hello\n", 1234, ' '},
                      TitleCase{"00000000*00151 text\n", 0, '*'},
                      // The first line of a header list carries no offset.
                      TitleCase{"Ver 1.3 \x81\x9a\n", 0, 0x81},
                      // An offset of nine digits moves the mark one column on.
                      TitleCase{"123456789D00005 text\n", 123456789, 'D'},
                      TitleCase{"00001234\n", 1234, '\n'}, TitleCase{"0000123", 123, -1},
                      TitleCase{"", 0, -1},
                      // Digits beyond any file's size are held, not wrapped.
                      TitleCase{"99999999999999999999999999C", 1152921504606846975u, 'C'}));

// Only three of a data line's four numbers are compared; the third one on the line is not part of
// the case.
struct DataCase {
  const char* line;
  std::uint64_t start, end, level;
};

// The case as the test's name shows it.
void PrintTo(const DataCase& c, std::ostream* out) {
  *out << testsupport::caseText(c.line);
}

class MescopyDataLines : public ::testing::TestWithParam<DataCase> {};

// Fields are separated by blanks, not taken from fixed columns, so nine-digit offsets parse as
// well. Numbers are decimal despite leading zeros: "026" is level 26. A missing field is 0, so
// "00000120\n" gives 120, 0, 0.
TEST_P(MescopyDataLines, GiveStartEndAndLevel) {
  const DataCase& c = GetParam();
  mescopy::DataRecord record = mescopy::parseDataLine(c.line);
  EXPECT_EQ(record.start, c.start) << c.line;
  EXPECT_EQ(record.end, c.end) << c.line;
  EXPECT_EQ(record.level, c.level) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    MescopyDataFiles, MescopyDataLines,
    ::testing::Values(DataCase{"00000120 00000245 00002 001\n", 120, 245, 1},
                      DataCase{"00000120 00000245 00002 026", 120, 245, 26},
                      DataCase{"123456789 234567890 00007 003\n", 123456789, 234567890, 3},
                      DataCase{"\n", 0, 0, 0}, DataCase{"00000120\n", 120, 0, 0}));

// Lines from a vector, as a list file would give them.
mescopy::NextLine linesOf(const std::vector<std::string>& lines, std::size_t& next) {
  // Both the vector and the position are captured by reference, so they must outlive the returned
  // callable.
  return [&lines, &next](std::string& line) {
    if (next >= lines.size())
      return false;
    // The line is copied out, so the caller may change it without touching the case's data.
    line = lines[next++];
    return true;
  };
}

std::vector<SelectionEntry> select(mescopy::Selection selection,
                                   const std::vector<std::string>& title,
                                   const std::vector<std::string>& data, char mark,
                                   mescopy::ListEnd* listEnd = nullptr) {
  // The positions live here because the callables refer to them during the call. Title and data
  // advance separately, and each call starts both at the first line.
  std::size_t titleNext = 0, dataNext = 0;
  return mescopy::buildSelection(selection, linesOf(title, titleNext), linesOf(data, dataNext),
                                 mark, listEnd);
}

// The flag is needed beside the offset because 0 alone could not tell a list without an end from
// one that ends at 0.
struct ListEndCase {
  const char* name;
  mescopy::Selection selection;
  std::vector<std::string> title, data;
  bool known;
  std::uint64_t offset;
};

// The case as the test's name shows it.
void PrintTo(const ListEndCase& c, std::ostream* out) {
  *out << c.name;
}

class MescopyListEnds : public ::testing::TestWithParam<ListEndCase> {};

// The returned table is ignored; only the list end counts. For data files it must not depend on
// the mark: in DataFileOfSubtrees the marked line is 100-200, yet the end is 450, from an unmarked
// line.
TEST_P(MescopyListEnds, TellWhereTheFileEndedWhenTheListWasMade) {
  const ListEndCase& c = GetParam();
  mescopy::ListEnd end;
  select(c.selection, c.title, c.data, 'C', &end);
  EXPECT_EQ(end.known, c.known);
  EXPECT_EQ(end.offset, c.offset);
}

// Title and data lines pair up by position, the first title line with the data file's empty first
// line. The marked "C b" thus belongs to the third data line.
const std::vector<std::string> kThreadTitle = {"  first\n", "  a\n", "C b\n", "  c\n"};

// The case names become part of the test names, where gtest takes only letters, digits and
// underscores, so they are written as one word.
INSTANTIATE_TEST_SUITE_P(
    MescopyLists, MescopyListEnds,
    ::testing::Values(
        // A header list: its last line with an offset, the closing line; lines after it without
        // one (a note the user added) change nothing.
        ListEndCase{"HeaderListClosingLine",
                    mescopy::Selection::HeaderList,
                    {"Ver 1.3\n", "00000100C00001 a\n", "00000200 00002 b\n", "00000300 \x81\x7c\n",
                     "\n", "note\n"},
                    {},
                    true,
                    300},
        ListEndCase{"HeaderListWithoutOffsets",
                    mescopy::Selection::HeaderList,
                    {"Ver 1.3\n", "text\n"},
                    {},
                    false,
                    0},
        // A data file: the greatest end offset of any line, marked or not, in any order.
        ListEndCase{"DataFileGreatestEnd",
                    mescopy::Selection::ThreadList,
                    kThreadTitle,
                    {"\n", "00000100 00000200 00000 000\n", "00000300 00000450 00002 000\n",
                     "00000200 00000300 00001 001\n"},
                    true,
                    450},
        ListEndCase{"DataFileOfSubtrees",
                    mescopy::Selection::ThreadWithReplies,
                    kThreadTitle,
                    {"\n", "00000300 00000450 00002 000\n", "00000100 00000200 00000 000\n",
                     "00000200 00000300 00001 001\n"},
                    true,
                    450},
        ListEndCase{
            "EmptyDataFile", mescopy::Selection::ThreadList, kThreadTitle, {"\n"}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry ends at the offset of the line after it: 300 runs to 400 and 100 to 200. Unlike the
// thread selections, the result is not sorted by start.
TEST(MescopyHeaderListSelection, KeepsTheOrderOfTheList) {
  std::vector<std::string> title = {"Ver 1.3\n", "00000300C00003 c\n", "00000400 00004 d\n",
                                    "00000100C00001 a\n", "00000200 00002 b\n"};
  std::vector<SelectionEntry> expected = {{300, 400}, {100, 200}};
  EXPECT_EQ(select(mescopy::Selection::HeaderList, title, {}, 'C'), expected);
}

// The empty line parses as offset 0, and the entry stays in the table as 300-0. The copier takes
// nothing from a range whose end is not above its start.
TEST(MescopyHeaderListSelection, ALineWithoutOffsetAfterAMarkEndsTheEntryAtZero) {
  std::vector<std::string> title = {"00000300C00003 c\n", "\n"};
  std::vector<SelectionEntry> expected = {{300, 0}};
  EXPECT_EQ(select(mescopy::Selection::HeaderList, title, {}, 'C'), expected);
}

// The first "D line" pairs with 10-20. The second has no data line left and must add no entry, not
// even one of zeros.
TEST(MescopyThreadListSelection, TitleLinesBeyondTheDataFileSelectNothing) {
  std::vector<std::string> title = {"  first\n", "D line\n", "D line\n"};
  std::vector<std::string> data = {"\n", "00000010 00000020 00000 000\n"};
  std::vector<SelectionEntry> expected = {{10, 20}};
  EXPECT_EQ(select(mescopy::Selection::ThreadList, title, data, 'D'), expected);
}

// The marked lines give 300-400, 100-200 and 100-150 in list order. The two that start at 100 keep
// that order although the second ends earlier, so the sort must be stable and look at the start
// only.
TEST(MescopyThreadListSelection, SortsByStartKeepingTheOrderOfEqualStarts) {
  std::vector<std::string> title = {"  first\n", "C a\n", "C b\n", "  c\n", "C d\n"};
  std::vector<std::string> data = {"\n", "00000300 00000400 00000 000\n",
                                   "00000100 00000200 00001 000\n", "00000000 00000100 00002 000\n",
                                   "00000100 00000150 00003 001\n"};
  std::vector<SelectionEntry> expected = {{100, 200}, {100, 150}, {300, 400}};
  EXPECT_EQ(select(mescopy::Selection::ThreadList, title, data, 'C'), expected);
}

// The marked line is 110-120 at level 1. The next, 120-130 at level 2, is a reply and goes with
// it; the one after is at level 1 again and ends the subtree. The later level 2 line stays out,
// and the two ranges are not merged although they touch.
TEST(MescopySubtreeSelection, ASubtreeEndsAtALineOfItsOwnLevelOrAbove) {
  // Levels 0, 1, 2, 1, 0, 1, 2; the second line is marked.
  std::vector<std::string> title = {"  first\n", "  a\n", "C b\n", "  c\n",
                                    "  d\n",     "  e\n", "  f\n", "  g\n"};
  std::vector<std::string> data = {"\n"};
  int levels[] = {0, 1, 2, 1, 0, 1, 2};
  // Builds lines such as "110 120 00001 001" for i = 1. The offsets need no zero padding, since
  // the fields are separated by blanks.
  for (int i = 0; i < 7; ++i)
    data.push_back(std::to_string(100 + i * 10) + " " + std::to_string(110 + i * 10) + " 0000" +
                   std::to_string(i) + " 00" + std::to_string(levels[i]) + "\n");
  std::vector<SelectionEntry> expected = {{110, 120}, {120, 130}};
  EXPECT_EQ(select(mescopy::Selection::ThreadWithReplies, title, data, 'C'), expected);
}

}  // namespace
