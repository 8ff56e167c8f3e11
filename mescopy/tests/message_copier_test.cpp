// The line copier: whole lines, bytes counted as the file holds them, text-mode line ends,
// the end-of-file mark, and seeks inside and outside the block in hand.
#include "mescopy/message_copier.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/program_runner.h"

namespace {

using mescopy::SelectionEntry;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Runs one copy over `content` with a reader of `capacity` bytes and returns what it wrote.
template <typename Copy>
std::string copied(const std::string& content, std::size_t capacity, Copy copy) {
  TempDir dir;
  writeFile(dir.file("in"), content);
  platform::File in, out;
  EXPECT_TRUE(in.open(dir.file("in"), platform::OpenMode::Read));
  EXPECT_TRUE(out.open(dir.file("out"), platform::OpenMode::CreateTruncate));
  {
    mescopy::MesReader reader(in, capacity);
    platform::BufferedWriter writer(out, 7);
    copy(reader, writer);
    EXPECT_TRUE(writer.flush());
    EXPECT_FALSE(reader.failed);
  }
  out.close();
  return readFile(dir.file("out"));
}

const std::string kText = "one\r\ntwo\r\nthree\r\n";

struct RangeCase {
  std::uint64_t start, end;
  const char* expected;
};

// The case as the test's name shows it.
void PrintTo(const RangeCase& c, std::ostream* out) {
  *out << "bytes " << c.start << " to " << c.end;
}

class MescopyCopyRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(MescopyCopyRanges, ALineBegunBeforeTheEndIsCopiedWhole) {
  const RangeCase& c = GetParam();
  for (std::size_t capacity : {16u, 1024u}) {
    std::vector<SelectionEntry> table = {{c.start, c.end}};
    std::string out = copied(kText, capacity, [&](auto& reader, auto& writer) {
      mescopy::copyEntries(reader, writer, table);
    });
    EXPECT_EQ(out, c.expected) << c.start << "-" << c.end << " capacity " << capacity;
  }
}

INSTANTIATE_TEST_SUITE_P(MescopyRanges, MescopyCopyRanges,
                         ::testing::Values(RangeCase{0, 5, "one\r\n"},
                                           RangeCase{0, 6, "one\r\ntwo\r\n"},
                                           RangeCase{0, 4, "one\r\n"}, RangeCase{0, 1, "one\r\n"},
                                           RangeCase{5, 10, "two\r\n"},
                                           RangeCase{5, 99, "two\r\nthree\r\n"},
                                           // An end that is not above the start selects nothing.
                                           RangeCase{5, 5, ""}, RangeCase{10, 5, ""},
                                           // Past the end of the file nothing is read.
                                           RangeCase{200, 300, ""}));

TEST(MescopyCopyLines, ALoneLfIsWrittenAsCrLfAndCountsOneByte) {
  std::string out = copied("a\nb\r\nc\rd\ne\n", 4, [](auto& reader, auto& writer) {
    EXPECT_EQ(mescopy::copyLines(reader, writer, 5), 5u);  // "a\n" and "b\r\n"
    EXPECT_EQ(mescopy::copyLines(reader, writer, 1), 4u);  // "c\rd\n": a lone CR ends no line
  });
  EXPECT_EQ(out, "a\r\nb\r\nc\rd\r\n");
}

TEST(MescopyCopyLines, ACrLfSplitAcrossBlocksStaysOneLineEnd) {
  // With 4-byte blocks the CR of "abc\r\n" ends one block and its LF begins the next.
  std::string out = copied("abc\r\ndef\n", 4, [](auto& reader, auto& writer) {
    mescopy::copyLines(reader, writer, 100);
  });
  EXPECT_EQ(out, "abc\r\ndef\r\n");
}

TEST(MescopyCopyLines, ReadingEndsAtTheEndOfFileMarkAndASeekReadsOnPastIt) {
  std::string content = "one\r\n\x1Atwo\r\nthree\r\n";
  for (std::size_t capacity : {16u, 1024u}) {
    std::string out = copied(content, capacity, [](auto& reader, auto& writer) {
      EXPECT_EQ(mescopy::copyLines(reader, writer, 100), 5u);
      mescopy::seekTo(reader, 6);
      EXPECT_EQ(mescopy::copyLines(reader, writer, 1), 5u);
    });
    EXPECT_EQ(out, "one\r\ntwo\r\n") << capacity;
  }
}

TEST(MescopyCopyLines, AfterASeekALfAtTheNewPositionIsALoneLf) {
  std::string out = copied("ab\r\ncd\r\n", 1024, [](auto& reader, auto& writer) {
    mescopy::copyLines(reader, writer, 1);  // reads the whole block
    mescopy::seekTo(reader, 3);             // inside the block: the LF of "ab\r\n"
    mescopy::copyLines(reader, writer, 1);
  });
  EXPECT_EQ(out, "ab\r\n\r\n");
}

struct AllButCase {
  std::vector<SelectionEntry> table;
  const char* expected;
};

// The case as the test's name shows it.
void PrintTo(const AllButCase& c, std::ostream* out) {
  *out << "without";
  for (const SelectionEntry& entry : c.table) *out << " " << entry.start << "-" << entry.end;
  if (c.table.empty())
    *out << " nothing";
}

class MescopyCopyAllBut : public ::testing::TestWithParam<AllButCase> {};

TEST_P(MescopyCopyAllBut, KeepsEveryByteOutsideTheRangesOnce) {
  const AllButCase& c = GetParam();
  for (std::size_t capacity : {16u, 1024u}) {
    std::string out =
        copied("aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n", capacity,
               [&](auto& reader, auto& writer) { mescopy::copyAllBut(reader, writer, c.table); });
    EXPECT_EQ(out, c.expected) << "capacity " << capacity;
  }
}

INSTANTIATE_TEST_SUITE_P(
    MescopyTables, MescopyCopyAllBut,
    ::testing::Values(AllButCase{{}, "aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n"},
                      AllButCase{{{6, 12}}, "aaaa\r\ncccc\r\ndddd\r\n"},
                      AllButCase{{{0, 6}, {18, 24}}, "bbbb\r\ncccc\r\n"},
                      // Out of order, and overlapping: the union of the ranges goes.
                      AllButCase{{{18, 24}, {0, 6}}, "bbbb\r\ncccc\r\n"},
                      AllButCase{{{6, 18}, {12, 24}}, "aaaa\r\n"},
                      // A range without an end above its start takes nothing away.
                      AllButCase{{{6, 0}}, "aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n"},
                      // A range beyond the end of the file.
                      AllButCase{{{100, 200}}, "aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n"}));

// A table of copies over a text with a LF without CR, CR LF line ends and a 0x1A byte in its
// fourth line, read in blocks of every size from one that splits each line (and a CR LF) to
// one that holds it all: every block size gives the same bytes.
const std::string kMarked =
    "one\ntwo\r\nthree\n\x1A"
    "four\r\nfive\n";

struct MarkCase {
  const char* name;
  bool copy;  // action C over the table; D (all but the table) otherwise
  std::vector<SelectionEntry> table;
  const char* expected;
};

void PrintTo(const MarkCase& c, std::ostream* out) {
  *out << c.name;
}

class MescopyCopyAroundTheMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MescopyCopyAroundTheMark, EveryBlockSizeGivesTheSameBytes) {
  const MarkCase& c = GetParam();
  for (std::size_t capacity = 16; capacity <= kMarked.size() + 1; ++capacity) {
    std::string out = copied(kMarked, capacity, [&](auto& reader, auto& writer) {
      if (c.copy)
        mescopy::copyEntries(reader, writer, c.table);
      else
        mescopy::copyAllBut(reader, writer, c.table);
    });
    EXPECT_EQ(out, c.expected) << "capacity " << capacity;
  }
}

INSTANTIATE_TEST_SUITE_P(
    MescopyMarks, MescopyCopyAroundTheMark,
    ::testing::Values(
        MarkCase{"D of nothing ends at the 0x1A byte", false, {}, "one\r\ntwo\r\nthree\r\n"},
        MarkCase{"D without the first line", false, {{0, 4}}, "two\r\nthree\r\n"},
        MarkCase{"D that seeks to the 0x1A byte ends there", false, {{9, 15}}, "one\r\ntwo\r\n"},
        MarkCase{"D that seeks past the 0x1A byte reads on",
                 false,
                 {{9, 16}},
                 "one\r\ntwo\r\nfour\r\nfive\r\n"},
        MarkCase{"D without just the 0x1A byte",
                 false,
                 {{15, 16}},
                 "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"},
        MarkCase{"D that seeks twice past the 0x1A byte",
                 false,
                 {{4, 9}, {15, 16}, {16, 22}},
                 "one\r\nthree\r\nfive\r\n"},
        MarkCase{"D that seeks into the LF of a CR LF", false, {{4, 8}}, "one\r\n\r\nthree\r\n"},
        MarkCase{"C of a line after the 0x1A byte", true, {{16, 22}}, "four\r\n"},
        MarkCase{"C that runs into the 0x1A byte ends there", true, {{9, 22}}, "three\r\n"},
        MarkCase{"C backwards, then forwards past the 0x1A byte",
                 true,
                 {{22, 27}, {0, 4}, {16, 17}},
                 "five\r\none\r\nfour\r\n"},
        MarkCase{"C of a LF after a CR is a lone LF after the seek", true, {{8, 9}}, "\r\n"}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.name; *c != 0; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Seeks past 0x1A bytes inside the block in hand read on from there, as a seek outside it does.
TEST(MescopyCopyAroundTheMark, ASeekPastAMarkInTheBlockReadsOnFromThere) {
  const std::string text =
      "a\r\n\x1A"
      "b\r\n\x1A"
      "c\r\nd\r\n";
  for (std::size_t capacity : {16u, 1024u}) {
    std::string out = copied(text, capacity, [](auto& reader, auto& writer) {
      EXPECT_EQ(mescopy::copyLines(reader, writer, 100), 3u);
      EXPECT_TRUE(mescopy::seekTo(reader, 4));
      EXPECT_EQ(mescopy::copyLines(reader, writer, 100), 3u);
      EXPECT_TRUE(mescopy::seekTo(reader, 8));
      EXPECT_EQ(mescopy::copyLines(reader, writer, 1), 3u);
      EXPECT_EQ(mescopy::copyLines(reader, writer, 100), 3u);
    });
    EXPECT_EQ(out, "a\r\nb\r\nc\r\nd\r\n") << "capacity " << capacity;
  }
}

}  // namespace

// A MES File that ends before the size the run found when it checked the list was cut short by
// another program while it was read: the copy fails (with no reason from the system) instead
// of ending quietly with the messages cut off. One that grew since, or ends where it should,
// is copied.
TEST(MescopyCopyLines, AFileEndingBeforeTheCheckedSizeFailsTheCopy) {
  struct Case {
    const char* name;
    std::uint64_t expectedSize;
    bool copyAll;
    bool fails;
  };
  const Case cases[] = {
      {"all but: as checked", kText.size(), true, false},
      {"all but: grown since", kText.size() - 5, true, false},
      {"all but: cut by a byte", kText.size() + 1, true, true},
      {"all but: cut to half", 2 * kText.size(), true, true},
      {"entries: as checked", kText.size(), false, false},
      {"entries: cut by a byte", kText.size() + 1, false, true},
  };
  for (const Case& c : cases) {
    for (std::size_t capacity : {16u, 1024u}) {
      TempDir dir;
      writeFile(dir.file("in"), kText);
      platform::File in, out;
      ASSERT_TRUE(in.open(dir.file("in"), platform::OpenMode::Read));
      ASSERT_TRUE(out.open(dir.file("out"), platform::OpenMode::CreateTruncate));
      mescopy::MesReader reader(in, capacity);
      reader.expectedSize = c.expectedSize;
      platform::BufferedWriter writer(out, 7);
      if (c.copyAll)
        mescopy::copyAllBut(reader, writer, {{5, 10}});
      else
        mescopy::copyEntries(reader, writer, std::vector<SelectionEntry>{{10, c.expectedSize}});
      EXPECT_EQ(reader.failed, c.fails) << c.name << " capacity " << capacity;
      EXPECT_EQ(reader.readError, 0) << c.name;
    }
  }
}
