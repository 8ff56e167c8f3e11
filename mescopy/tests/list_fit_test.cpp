// Whether a list's offsets fit the MES File: which offsets are checked, the rule for one
// offset, and what one check costs.
#include "mescopy/list_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mescopy/selection.h"

namespace {

using mescopy::Fit;
using mescopy::ListEnd;
using mescopy::SelectionEntry;

// A MES File in memory; counts the bytes read, and fails reading at `unreadableAt`.
struct MemoryFile {
  std::string bytes;
  std::uint64_t unreadableAt = ~std::uint64_t{0};
  int reads = 0;
  mescopy::ByteAt byteAt() {
    return [this](std::uint64_t offset) {
      ++reads;
      if (offset == unreadableAt || offset >= bytes.size())
        return -1;
      return static_cast<int>(static_cast<unsigned char>(bytes[offset]));
    };
  }
};

Fit fitOf(MemoryFile& file, std::vector<SelectionEntry> table, ListEnd end = {}) {
  return mescopy::checkListFits(table, end, file.bytes.size(), file.byteAt());
}

// "one\r\n" 0-4, "two\n" 5-8, "three" 9-13 (no line end); "\r" at 3, LFs at 4 and 8.
const std::string kText = "one\r\ntwo\nthree";

struct OffsetCase {
  const char* name;
  std::uint64_t start, end;
  Fit fit;
};

// The case as the test's name shows it.
void PrintTo(const OffsetCase& c, std::ostream* out) {
  *out << c.name;
}

class MescopyOffsetFit : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(MescopyOffsetFit, AnOffsetFitsWhereALineBegins) {
  const OffsetCase& c = GetParam();
  MemoryFile file{kText};
  EXPECT_EQ(fitOf(file, {{c.start, c.end}}), c.fit);
}

INSTANTIATE_TEST_SUITE_P(
    MescopyLists, MescopyOffsetFit,
    ::testing::Values(
        OffsetCase{"FirstLine", 0, 5, Fit::fits},
        // After a LF, of CR LF or alone; the file's size ends its last line, line end or not.
        OffsetCase{"AfterCrLf", 5, 9, Fit::fits}, OffsetCase{"AfterLf", 9, 14, Fit::fits},
        OffsetCase{"InsideALine", 1, 5, Fit::doesNotFit},
        OffsetCase{"EndInsideALine", 0, 7, Fit::doesNotFit},
        OffsetCase{"BetweenCrAndLf", 4, 9, Fit::doesNotFit},
        OffsetCase{"EndBeyondTheFile", 9, 20, Fit::doesNotFit},
        OffsetCase{"StartBeyondTheFile", 15, 20, Fit::doesNotFit},
        // A range that holds nothing is not used, so it is not checked.
        OffsetCase{"NoBytesSelected", 7, 2, Fit::fits}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MescopyListFit, TheListsEndMustFitToo) {
  MemoryFile file{kText};
  // The entry fits; the list says the file ended at 20 (it is shorter now), or inside a line.
  EXPECT_EQ(fitOf(file, {{0, 5}}, {true, 20}), Fit::doesNotFit);
  EXPECT_EQ(fitOf(file, {{0, 5}}, {true, 11}), Fit::doesNotFit);
  // The file's size, or a line's start below it (a list that stopped early, or a file that
  // grew since the list was made).
  EXPECT_EQ(fitOf(file, {{0, 5}}, {true, 14}), Fit::fits);
  EXPECT_EQ(fitOf(file, {{0, 5}}, {true, 9}), Fit::fits);
  // Without a selected range nothing of the list is used, its end included.
  EXPECT_EQ(fitOf(file, {}, {true, 20}), Fit::fits);
  EXPECT_EQ(fitOf(file, {{5, 5}}, {true, 20}), Fit::fits);
}

TEST(MescopyListFit, AByteThatCannotBeReadIsNoFit) {
  MemoryFile file{kText};
  file.unreadableAt = 8;
  EXPECT_EQ(fitOf(file, {{0, 9}}), Fit::unreadable);
}

TEST(MescopyListFit, OffsetsAreCheckedInOrderEachOnce) {
  std::vector<SelectionEntry> table = {{300, 400}, {100, 200}, {200, 300}, {500, 500}, {0, 100}};
  std::vector<std::uint64_t> expected = {0, 100, 200, 300, 400, 900};
  EXPECT_EQ(mescopy::offsetsInUse(table, {true, 900}), expected);
  EXPECT_EQ(mescopy::offsetsInUse(table, {}), (std::vector<std::uint64_t>{0, 100, 200, 300, 400}));
  EXPECT_TRUE(
      mescopy::offsetsInUse(std::vector<SelectionEntry>{{5, 5}, {9, 1}}, {true, 900}).empty());
}

TEST(MescopyListFit, OneByteIsReadForEachOffset) {
  // 7000 selected messages of 10 bytes, one after another, and the list's end.
  MemoryFile file;
  std::vector<SelectionEntry> table;
  for (std::uint64_t i = 0; i < 7000; ++i) {
    file.bytes += "message.\r\n";
    table.push_back({i * 10, i * 10 + 10});
  }
  EXPECT_EQ(fitOf(file, table, {true, file.bytes.size()}), Fit::fits);
  // Offsets 10 to 69990 each read the byte before them; 0 and the size need no read.
  EXPECT_EQ(file.reads, 6999);
  // The first offset that does not fit ends the check.
  file.reads = 0;
  file.bytes[19] = 'x';  // the second message no longer ends in a line end
  EXPECT_EQ(fitOf(file, table, {true, file.bytes.size()}), Fit::doesNotFit);
  EXPECT_EQ(file.reads, 2);
}

}  // namespace
