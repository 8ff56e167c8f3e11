// Tests of the header index: number fields, layout detection, collection and the spill file.
#include "threadix/header_index.h"

#include <gtest/gtest.h>

#include <string>

#include "list_fixtures.h"
#include "table_fixture.h"

namespace threadix_test {
namespace {

using threadix::BuildStatus;
using threadix::ListLayout;

// The span's length is the text's own, so a case can be shorter or longer than a field, and the
// empty text becomes a span of zero bytes.
std::uint32_t field(const std::string& text) {
  return threadix::readNumberField(
      std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// At most five bytes count: "123456" stops at 12345, and a 7 behind six blanks is never reached.
// Blanks are passed over while the value is still zero, so "0 0 5" gives 5, but after a nonzero
// digit a blank ends the number, so "4 2" gives 4. Any other byte ends it too: "7a" keeps 7, "a7"
// has nothing yet.
TEST(ThreadixNumberField, ReadsAsTheListsWriteThem) {
  struct Case {
    const char* text;
    std::uint32_t value;
  } cases[] = {
      {"00042", 42},    {"   42", 42},    {"42   ", 42},  {"     ", 0},     {"00000", 0},
      {"4 2", 4},       {"00 5", 5},      {"0 0 5", 5},   {"12345", 12345}, {"123456", 12345},
      {"70000", 70000}, {"99999", 99999}, {"7a", 7},      {"a7", 0},        {"", 0},
      {"  -3", 0},      {"12\r\n", 12},   {"      7", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(field(c.text), c.value) << '"' << c.text << '"';
}

Message msg(std::uint32_t number, std::uint32_t reply = 0) {
  Message message;
  message.number = number;
  message.reply = reply;
  return message;
}

TEST(ThreadixHeaderIndex, DetectsEachLayout) {
  std::string h = listFirstLine() +
                  hLayoutListLine(0, "101", 0, "01/02 10:00", "ABC01234", "Topic") +
                  listClosingLine(100);
  // The bare lists start directly with a header, so detection has to examine the very first line
  // as well.
  std::string bare3 = " 123 ABC01234 01/02 12:34     0     text\r\n";
  std::string bare5 = " 12345 ABC01234 01/02 12:34     0     text\r\n";
  struct Case {
    std::string list;
    ListLayout layout;
  } cases[] = {{plainList({msg(1)}), ListLayout::Offset5},
               {h, ListLayout::Offset3},
               {bare3, ListLayout::Bare3},
               {bare5, ListLayout::Bare5}};
  for (const Case& c : cases) {
    TableFixture fixture(c.list);
    ASSERT_EQ(fixture.built.status, BuildStatus::Built);
    EXPECT_EQ(fixture.built.layout, c.layout);
    // A count of 1 also shows that the first line and the closing line around the header in `h`
    // are not collected.
    EXPECT_EQ(fixture.table.count, 1u);
  }
}

TEST(ThreadixHeaderIndex, RecordsNumberParentOffsetAndLineIndex) {
  // Both numbers exceed 16 bits; cut to 16, the parent 65537 would turn into 1 and point at
  // another message.
  Message big = msg(70000, 65537);
  TableFixture fixture(plainList({msg(5), msg(7, 5), big}));
  ASSERT_EQ(fixture.built.status, BuildStatus::Built);
  std::vector<threadix::HeaderRecord> slots = fixture.slots();
  ASSERT_EQ(slots.size(), 3u);
  std::uint64_t firstLine = listFirstLine().size();
  // The lines of a plain list are equally wide, so the length of one gives the distance from the
  // first header to the second.
  std::uint64_t lineBytes = plainListLine(0, msg(5)).size();
  EXPECT_EQ(slots[1].number, 7u);
  EXPECT_EQ(slots[1].parent, 5u);
  EXPECT_EQ(slots[1].offset, firstLine + lineBytes);
  EXPECT_EQ(slots[1].lineIndex, 1u);
  // Numbers are held in full: 70000 does not become 4464.
  EXPECT_EQ(slots[2].number, 70000u);
  EXPECT_EQ(slots[2].parent, 65537u);
}

TEST(ThreadixHeaderIndex, NoAcceptedLineInTheFirst2992BytesFails) {
  // Each preamble line takes 38 bytes, so the loop ends after 79 of them, at 3002 bytes, and the
  // header begins past the limit even before the list's first line is added.
  std::string preamble;
  while (preamble.size() < 2992) preamble += "a preamble line that is not a header\r\n";
  TableFixture late(listFirstLine() + preamble + plainListLine(0, msg(1)));
  EXPECT_EQ(late.built.status, BuildStatus::NoHeader);
  // A header that begins at byte 2991 is still examined.
  for (std::size_t start : {2991u, 2992u}) {
    // Subtracting the first line and the filler's own CR LF makes the header begin exactly at byte
    // `start`, counted from zero.
    std::string filler(start - listFirstLine().size() - 2, 'p');
    TableFixture at(listFirstLine() + filler + "\r\n" + plainListLine(0, msg(1)));
    EXPECT_EQ(at.built.status, start < 2992 ? BuildStatus::Built : BuildStatus::NoHeader);
  }
  TableFixture empty("");
  EXPECT_EQ(empty.built.status, BuildStatus::NoHeader);
}

TEST(ThreadixHeaderIndex, A33ByteLineIsCollectedButDecidesNothing) {
  std::string line33 = "00000000 00009 00000 abcdefghijk\r\n";
  // The text has 34 bytes with its CR LF; dropping the "k" at index 31 leaves 33 and keeps the
  // number field in place.
  line33.erase(31, 1);
  ASSERT_EQ(line33.size(), 33u);
  TableFixture alone(listFirstLine() + line33);
  EXPECT_EQ(alone.built.status, BuildStatus::NoHeader);
  // Here message 1 has already settled the layout, so the short line is collected and its number
  // read from the same columns.
  TableFixture after(plainList({msg(1)}) + line33);
  ASSERT_EQ(after.built.status, BuildStatus::Built);
  EXPECT_EQ(after.table.count, 2u);
  EXPECT_EQ(after.slots()[1].number, 9u);
}

TEST(ThreadixHeaderIndex, AfterDetectionOnlyLengthAndColumn11Count) {
  // The closing line has a dash byte at column 11: not a header. A line with "*" there is.
  std::string odd = "xxxxxxxxxxx*xxxxxxxxxxxxxxxxxxxxxxxx\r\n";
  TableFixture fixture(plainList({msg(1), msg(2)}) + odd);
  ASSERT_EQ(fixture.built.status, BuildStatus::Built);
  EXPECT_EQ(fixture.table.count, 3u);
  // The number field of the odd line holds no leading digit and reads as 0, yet the line still
  // takes a slot.
  EXPECT_EQ(fixture.slots()[2].number, 0u);
}

TEST(ThreadixHeaderIndex, HeaderInTheFirstLineHasLineIndex8191) {
  std::string bare5 = " 12345 ABC01234 01/02 12:34     0     text\r\n";
  // The same line twice: only its position decides the index, and the second one starts the count
  // at 0.
  TableFixture fixture(bare5 + bare5);
  ASSERT_EQ(fixture.built.status, BuildStatus::Built);
  EXPECT_EQ(fixture.slots()[0].lineIndex, 8191u);
  EXPECT_EQ(fixture.slots()[1].lineIndex, 0u);
}

// Ascending numbers without replies make slot, line index and number predictable: slot n holds
// number n + 1.
std::vector<Message> numbered(std::uint32_t count) {
  std::vector<Message> messages;
  for (std::uint32_t n = 1; n <= count; ++n) messages.push_back(msg(n));
  return messages;
}

TEST(ThreadixHeaderIndex, RecordsBeyond4095GoToTheSpillFile) {
  TableFixture fits(plainList(numbered(4095)));
  ASSERT_EQ(fits.built.status, BuildStatus::Built);
  EXPECT_EQ(fits.spillBytes(), 0);
  TableFixture spills(plainList(numbered(4096)));
  ASSERT_EQ(spills.built.status, BuildStatus::Built);
  EXPECT_EQ(spills.spillBytes(), static_cast<std::int64_t>(threadix::kSpillRecordBytes));
  TableFixture many(plainList(numbered(4095 + 300)));
  EXPECT_EQ(many.spillBytes(), static_cast<std::int64_t>(300 * threadix::kSpillRecordBytes));
  std::vector<threadix::HeaderRecord> slots = many.slots();
  // Reading every slot crosses from memory into the spill file: slot 4094 is the last record held
  // in memory, slot 4095 the first one spilled, with number 4096.
  for (std::uint32_t slot = 0; slot < slots.size(); ++slot) {
    ASSERT_EQ(slots[slot].number, slot + 1);
    ASSERT_EQ(slots[slot].lineIndex, slot);
  }
}

TEST(ThreadixHeaderIndex, LineIndexesBeyondFiveDigitsAreRefused) {
  // Line index 99999 is the last a data file can carry.
  std::string list = listFirstLine() + plainListLine(0, msg(1));
  // These lines are too short to be headers but still advance the line index: the header before
  // them has index 0, they take 1 to 99998, and the next header gets 99999.
  for (int i = 0; i < 99998; ++i) list += "-\r\n";
  TableFixture last(list + plainListLine(0, msg(2)));
  ASSERT_EQ(last.built.status, BuildStatus::Built);
  EXPECT_EQ(last.slots()[1].lineIndex, 99999u);
  // One more short line moves the second header to index 100000, and the whole build is refused
  // instead of that header being left out.
  TableFixture refused(list + "-\r\n" + plainListLine(0, msg(2)));
  EXPECT_EQ(refused.built.status, BuildStatus::TooLong);
}

}  // namespace
}  // namespace threadix_test
