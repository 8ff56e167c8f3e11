// The header list read straight from its file: the table and list end it gives, exactly, and
// the same as the selection built over the list reader's text-mode lines, at every block size
// (lines across block ends, a line longer than a block), for both marks.
#include "mescopy/header_list_scan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "mescopy/list_reader.h"
#include "mescopy/selection.h"
#include "platform/file.h"
#include "support/program_runner.h"

namespace {

using mescopy::SelectionEntry;

// Both routes to a table are reduced to this type, so one comparison covers entries, their order
// and the list end. The offset is compared even when the end is unknown, so a case without one
// expects exactly 0 there.
struct ScanResult {
  std::vector<SelectionEntry> table;
  bool endKnown = false;
  std::uint64_t end = 0;
  bool operator==(const ScanResult&) const = default;
};

// Kept in the namespace of its type, where gtest finds it by argument-dependent lookup. A mismatch
// then reads like "120-245 end 300".
void PrintTo(const ScanResult& r, std::ostream* out) {
  for (const SelectionEntry& e : r.table) *out << e.start << "-" << e.end << " ";
  *out << "end " << (r.endKnown ? std::to_string(r.end) : "unknown");
}

// Opens the file anew on each call, so every scan begins at the first byte. The checks here are
// EXPECT, not ASSERT, because ASSERT needs a function that returns void.
ScanResult scanned(const std::string& path, char mark, std::size_t capacity) {
  platform::File file;
  EXPECT_TRUE(file.open(path, platform::OpenMode::Read));
  mescopy::HeaderListScan scan = mescopy::scanHeaderList(file, mark, capacity);
  // A failed read could also leave an empty table, which some cases expect, so failure is ruled
  // out apart from the comparison.
  EXPECT_FALSE(scan.failed);
  return {scan.table, scan.listEnd.known, scan.listEnd.offset};
}

// What the selection over the list reader's lines gives: the definition.
ScanResult selected(const std::string& path, char mark) {
  // Only the title file is opened: a header list carries its offsets and marks on its own lines,
  // so the data side has nothing to give.
  platform::File title, data;
  EXPECT_TRUE(title.open(path, platform::OpenMode::Read));
  mescopy::ListReader titleLines(title, 16);
  mescopy::ListReader dataLines(data, 16);
  mescopy::ListEnd listEnd;
  std::vector<SelectionEntry> table = mescopy::buildSelectionFromViews(
      mescopy::Selection::HeaderList,
      [&titleLines](std::string_view& line) { return titleLines.nextView(line); },
      [&dataLines](std::string_view& line) { return dataLines.nextView(line); }, mark, &listEnd);
  return {table, listEnd.known, listEnd.offset};
}

// The expected value lists the table first, then whether the list end is known, then its offset:
// {{{120, 245}}, true, 300} is one entry and an end at 300.
struct ListCase {
  const char* name;
  std::string list;
  char mark;
  ScanResult expected;
};

void PrintTo(const ListCase& c, std::ostream* out) {
  *out << c.name;
}

// With its CR LF this line is 16 bytes long, the smallest capacity tried below. It has no leading
// digits, and its column 8 holds 'h', so it gives neither an offset nor a selected entry.
const std::string kHead = "Ver 1.3 header\r\n";

// Marks stand in column 8, after an eight-digit offset (column 9 after nine digits).
const ListCase kListCases[] = {
    {"a marked line ends at the next line's offset",
     kHead + "00000000  first\r\n00000120D second\r\n00000245  third\r\n00000300\r\n",
     'D',
     {{{120, 245}}, true, 300}},
    {"the other mark selects nothing here",
     kHead + "00000000  first\r\n00000120D second\r\n00000245  third\r\n00000300\r\n",
     'C',
     {{}, true, 300}},
    {"nine-digit offsets put the mark in column 9",
     kHead + "099999990C a\r\n100000000  b\r\n100000123C c\r\n100000456\r\n",
     'C',
     {{{99999990, 100000000}, {100000123, 100000456}}, true, 100000456}},
    {"a digit in column 8 after eight digits is part of the offset",
     kHead + "123456789D x\r\n12345678D y\r\n200000000\r\n",
     'D',
     {{{123456789, 12345678}, {12345678, 200000000}}, true, 200000000}},
    {"a mark in column 8 beside a mark after nine digits is not read there",
     "12345678 D\r\n123456789 D\r\n00000001\r\n",
     'D',
     {{}, true, 1}},
    {"nine bytes that are not all digits leave the mark in column 8",
     "1 3456789D x\r\n00000050\r\n",
     'D',
     {{}, true, 50}},
    {"a CR as the mark: CR LF is read as LF first",
     "00000010\r\n00000020\r\r\n00000030\r\n",
     '\r',
     {{{20, 30}}, true, 30}},
    {"a LF as the mark",
     "00000010\n00000020\r\n00000030\n",
     '\n',
     {{{10, 20}, {20, 30}}, true, 30}},
    {"leading blanks, more than eight of them, and a tab",
     "  000010D a\r\n           20D b\r\n\t30     D c\r\n00000040\r\n",
     'D',
     {{{10, 20}, {20, 30}, {30, 40}}, true, 40}},
    {"a line without an offset after a marked line ends it at 0",
     "00000010D a\r\nno offset\r\n00000040\r\n",
     'D',
     {{{10, 0}}, true, 40}},
    {"the list end is the last line with an offset",
     "00000010  a\r\n00000020D b\r\ntrailer\r\n",
     'D',
     {{{20, 0}}, true, 20}},
    {"a marked last line, without a line end, is dropped",
     "00000010  a\r\n00000020D b",
     'D',
     {{}, true, 20}},
    {"short lines: no mark column, or a CR or LF in it",
     "0000001\r\n00000002\r\n000000003\r\n00000004D\r\n00000005\n00000006",
     'D',
     {{{4, 5}}, true, 6}},
    {"LF line ends, empty lines and a lone CR",
     "00000010D a\n\n00000020D\rb\n\r\n00000030\n",
     'D',
     {{{10, 0}, {20, 0}}, true, 30}},
    {"reading ends at 0x1A, also inside a line",
     "00000010D a\r\n00000020D b\x1A\r\n00000030  c\r\n00000040\r\n",
     'D',
     {{{10, 20}}, true, 20}},
    {"no line with an offset", "header only\r\n\r\n", 'D', {{}, false, 0}},
    {"an empty list", "", 'D', {{}, false, 0}},
    {"a very long offset is held at the ceiling",
     "00000010D a\r\n" + std::string(30, '9') + " x\r\n",
     'D',
     {{{10, UINT64_MAX / 16}}, true, UINT64_MAX / 16}},
    {"a line longer than the blocks",
     "00000010D " + std::string(200, 'x') + "\r\n00000300" + std::string(100, ' ') + "\r\n",
     'D',
     {{{10, 300}}, true, 300}},
};

class MescopyHeaderListScan : public ::testing::TestWithParam<ListCase> {};

// Each list is written as raw bytes and read back by both routes, so CR, LF and 0x1A reach the
// readers just as the case spells them.
TEST_P(MescopyHeaderListScan, GivesTheTableOfTheTextModeLines) {
  const ListCase& c = GetParam();
  testsupport::TempDir dir;
  std::string path = dir.file("list");
  testsupport::writeFile(path, c.list);
  // The expected value is first held against the line-based selection. A wrong row in the case
  // table therefore stops here and is not taken for an error of the scan.
  ASSERT_EQ(selected(path, c.mark), c.expected) << "the definition";
  // The small capacities move the block ends through offsets, marks and line ends, while the
  // largest holds each whole list in one block. The case with 200 x's has a line of 212 bytes,
  // longer than every capacity but the last.
  for (std::size_t capacity : {16u, 17u, 31u, 64u, 65u, 1u << 20})
    EXPECT_EQ(scanned(path, c.mark, capacity), c.expected) << "capacity " << capacity;
}

// No name function is given, so gtest numbers the tests by row and PrintTo tells which case it is.
// A row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(MescopyHeaderLists, MescopyHeaderListScan,
                         ::testing::ValuesIn(kListCases));

// There are no expected values here; the line-based selection serves as the reference. The fixed
// seed, with plain remainders instead of a library distribution, gives the same lists on every run
// and platform.
TEST(MescopyHeaderListScan, AgreesWithTheSelectionOnRandomLists) {
  std::mt19937 random(17);
  // The pieces matter most in combination: "00000120" followed by "9" makes nine digits and moves
  // the mark column, and "\r" followed by "\n" makes a CR LF that a block end can split.
  const std::vector<std::string> pieces = {
      "00000120", "100000000", "  42", "1234567", " D ", "D",  " C ",  "C",
      " ",        "x",         "9",    "\r\n",    "\n",  "\r", "\x1A", "\t"};
  testsupport::TempDir dir;
  std::string path = dir.file("list");
  for (int round = 0; round < 300; ++round) {
    std::string list;
    // Takes 0 to 59 pieces, so an empty list can come up too.
    for (std::size_t n = random() % 60; n > 0; --n) list += pieces[random() % pieces.size()];
    testsupport::writeFile(path, list);
    // Gives 16 to 65 bytes, never below the smallest capacity of the fixed cases.
    std::size_t capacity = 16 + random() % 50;
    for (char mark : {'C', 'D'})
      ASSERT_EQ(scanned(path, mark, capacity), selected(path, mark)) << round << " " << mark;
  }
}

TEST(MescopyHeaderListScan, AReadFailureIsReported) {
  // A directory opened for reading fails its first read.
  testsupport::TempDir dir;
  platform::File file;
  ASSERT_TRUE(file.open(dir.path(), platform::OpenMode::Read));
  mescopy::HeaderListScan scan = mescopy::scanHeaderList(file, 'D', 16);
  EXPECT_TRUE(scan.failed);
  // The system's own error number must come through unchanged, so that the caller can report the
  // reason.
  EXPECT_EQ(scan.systemError, EISDIR);
  EXPECT_TRUE(scan.table.empty());
}

}  // namespace
