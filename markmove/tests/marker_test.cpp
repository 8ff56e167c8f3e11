// The pieces of the mark transfer: the number that decides clearing, the mark column of
// short lines, the cursor over the sorted table, and the words of the source data.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "markmove/list_marker.h"
#include "markmove/mark_table.h"
#include "markmove/source_reader.h"
#include "support/case_text.h"

namespace {

struct NumberCase {
  const char* line;
  std::size_t column;
  bool nonZero;
};

// The case as the test's name shows it.
void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << testsupport::caseText(c.line) << " at " << c.column;
}

class MarkmoveNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(MarkmoveNumbers, DecideWhetherAMarkIsCleared) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(markmove::hasNonZeroNumber(c.line, c.column), c.nonZero) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    MarkmoveLines, MarkmoveNumbers,
    ::testing::Values(NumberCase{"00000120 00002 x\n", 0, true},
                      NumberCase{"00000000C00001\n", 0, false}, NumberCase{"   00205D\n", 0, true},
                      NumberCase{"Heading:D\n", 0, false}, NumberCase{"\n", 0, false},
                      NumberCase{"", 0, false}, NumberCase{"C003 c\n", 1, true},
                      NumberCase{"D000 b\n", 1, false}, NumberCase{"C\x84\xa5 00001\n", 1, false},
                      NumberCase{"-5 x", 0, true},
                      // Beyond any fixed width, still not 0.
                      NumberCase{"000000000000000000000000000001", 0, true}));

TEST(MarkmovePutMark, NeverReplacesTheLineEnd) {
  std::string line = "00000012\n";
  markmove::putMark(line, 8, 'C');
  EXPECT_EQ(line, "00000012\n");
  line = "000000123\n";
  markmove::putMark(line, 8, 'C');
  EXPECT_EQ(line, "00000012C\n");
  line = "0000001";
  markmove::putMark(line, 8, 'C');
  EXPECT_EQ(line, "0000001");
  // A CR at the end of a last line without LF is what is left of its line end.
  line = "12345678\r";
  markmove::putMark(line, 8, 'C');
  EXPECT_EQ(line, "12345678\r");
  line = "12345678\r\n";  // from CR CR LF in the file
  markmove::putMark(line, 8, 'C');
  EXPECT_EQ(line, "12345678\r\n");
}

TEST(MarkmoveMarkColumn, FollowsAnOffsetOfMoreThanEightDigitsInAHeaderList) {
  markmove::TargetLayout headerList = markmove::layoutOf(markmove::Mode::HeaderList);
  markmove::TargetLayout columnZero = markmove::layoutOf(markmove::Mode::ColumnZero);
  EXPECT_EQ(markmove::markColumnOf("00001234 00005 x\n", headerList), 8u);
  EXPECT_EQ(markmove::markColumnOf("00001234C00005 x\n", headerList), 8u);
  EXPECT_EQ(markmove::markColumnOf("123456789 00005 x\n", headerList), 9u);
  EXPECT_EQ(markmove::markColumnOf("Heading\n", headerList), 8u);
  EXPECT_EQ(markmove::markColumnOf("0123 x\n", columnZero), 0u);
}

TEST(MarkmoveMarkCursor, PassesOverEntriesBelowTheLine) {
  std::vector<markmove::MarkEntry> table = {{1, 'A'}, {1, 'B'}, {1, 'C'}, {3, 'D'}};
  markmove::MarkCursor cursor{table, 0};
  markmove::TargetLayout layout = markmove::layoutOf(markmove::Mode::ColumnZero);
  std::vector<std::string> lines = {" 1\n", " 1\n", " 1\n", " 1\n", " 1\n"};
  for (std::size_t n = 0; n < lines.size(); ++n) markmove::markLine(lines[n], n, layout, cursor);
  EXPECT_EQ(lines, (std::vector<std::string>{" 1\n", "A1\n", " 1\n", "D1\n", " 1\n"}));
}

// Bytes from a string, as the source data's reader gives them.
markmove::NextByte bytesOf(const std::string& text, std::size_t& at) {
  return [&text, &at]() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; };
}

TEST(MarkmoveSourceRecords, AreFourWordsSeparatedByAnyWhiteSpace) {
  std::string data = "\n00000021 00000120 00000 000\n00000120\t00000205  00004 001 7 8";
  std::size_t at = 0;
  auto next = bytesOf(data, at);
  markmove::SourceRecord record;
  ASSERT_TRUE(markmove::readRecord(next, record));
  EXPECT_TRUE(record.hasIndex);
  EXPECT_EQ(record.targetIndex, 0u);
  ASSERT_TRUE(markmove::readRecord(next, record));
  EXPECT_EQ(record.targetIndex, 4u);
  EXPECT_FALSE(markmove::readRecord(next, record));  // two words are no record
}

TEST(MarkmoveSourceRecords, IndexesAreWideAndDecimal) {
  std::uint64_t index = 0;
  EXPECT_TRUE(markmove::parseIndex("70000", index));
  EXPECT_EQ(index, 70000u);  // no 16-bit wrap to 4464
  EXPECT_FALSE(markmove::parseIndex("12a", index));
  EXPECT_FALSE(markmove::parseIndex("-1", index));
  EXPECT_FALSE(markmove::parseIndex("", index));
}

TEST(MarkmoveMarkTable, SortsByIndexKeepingTheSourceOrderOfEqualIndexes) {
  std::vector<markmove::MarkEntry> table = {{5, 'a'}, {2, 'b'}, {5, 'c'}, {0, 'd'}};
  markmove::sortMarkTable(table);
  std::string marks;
  for (const auto& entry : table) marks += static_cast<char>(entry.mark);
  EXPECT_EQ(marks, "dbac");
}

}  // namespace
