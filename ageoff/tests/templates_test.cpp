// Template matching and the header recognisers of the three layouts.
#include "ageoff/templates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ageoff/layout_survey.h"
#include "ageoff/tests/template_reading.h"
#include "fixtures.h"

namespace {

using ageoff::MHeader;

// The span only views the string's storage, so text must outlive it; the temporaries made in the
// calls below last until the full expression ends, which is long enough. The cast makes a byte
// such as 0x82 read as 130 and not as a negative char, and taking the size from the string keeps
// NUL bytes.
std::span<const unsigned char> bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct MatchCase {
  const char* name;
  // A std::string and not a char pointer, so that a row can hold a NUL byte: a literal "\0" would
  // convert to an empty line and fail on length alone.
  std::string line;
  std::string pattern;
  bool matches;
};

// Test output names a row by its description.
void PrintTo(const MatchCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffMatchTemplate : public testing::TestWithParam<MatchCase> {};

// Exercises the byte-at-a-time reading in template_reading.h, which asks templateAcceptsByte about
// each column, so a failing one-character row points at a single class or literal.
TEST_P(AgeoffMatchTemplate, AcceptsByClass) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(ageoff::matchTemplate(bytes(c.line), c.pattern), c.matches) << c.name;
}

// The one-character rows mostly pair a byte a class takes with one it refuses. The last rows cover
// length: "ab" fails "PP " although its two bytes fit, because the third column has no byte;
// "12345" passes "CC" since only two columns are read; the empty template reads none.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffMatchTemplate,
    testing::Values(
        MatchCase{"digit for C", "7", "C", true}, MatchCase{"space not C", " ", "C", false},
        MatchCase{"space for D", " ", "D", true}, MatchCase{"digit for D", "0", "D", true},
        MatchCase{"capital not D", "Z", "D", false}, MatchCase{"capital for E", "Q", "E", true},
        MatchCase{"lowercase not E", "q", "E", false}, MatchCase{"lowercase for J", "q", "J", true},
        MatchCase{"Shift-JIS byte for J", "\x82", "J", true},
        MatchCase{"space for J", " ", "J", true}, MatchCase{"digit not J", "5", "J", false},
        MatchCase{"capital not J", "K", "J", false},
        MatchCase{"Shift-JIS byte not C", "\x82", "C", false},
        MatchCase{"control byte for P", "\x01", "P", true},
        MatchCase{"NUL is another byte", std::string(1, '\0'), "I", true},
        MatchCase{"A accepts nothing", "x", "A", false},
        MatchCase{"B is the space class alone", " ", "B", true},
        MatchCase{"B refuses a digit", "1", "B", false},
        MatchCase{"literal must equal", "[", "[", true},
        MatchCase{"literal refuses other", "(", "[", false},
        MatchCase{"lowercase letter is a literal", "x", "x", true},
        MatchCase{"shorter line never matches P", "ab", "PPP", false},
        MatchCase{"shorter line never matches spaces", "ab", "PP ", false},
        MatchCase{"longer line matches on its first bytes", "12345", "CC", true},
        MatchCase{"empty template matches anything", "", "", true}),
    ageoff_test::caseName<MatchCase>);

TEST(AgeoffHHeader, NeedsSixSpacesAfterTheIdentifier) {
  std::string header = ageoff_test::hHeader(1, "98/12/01");
  EXPECT_TRUE(ageoff::isHHeader(bytes(header)));
  // " Taro " fills the same six columns as the spaces would, so the line is long enough and only
  // its content gets it refused.
  std::string named = "001  [98/12/01 10:00]  ABC01234 Taro \r\n";
  EXPECT_FALSE(ageoff::isHHeader(bytes(named)));
  // The identifier ends at column 31 and six spaces follow, so 37 bytes are the least that match;
  // the line end is not needed.
  EXPECT_FALSE(ageoff::isHHeader(bytes(header.substr(0, 36))));
  EXPECT_TRUE(ageoff::isHHeader(bytes(header.substr(0, 37))));
}

struct MCase {
  const char* name;
  std::string line;
  MHeader expected;
};

// Test output names a row by its description.
void PrintTo(const MCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffClassifyM : public testing::TestWithParam<MCase> {};

TEST_P(AgeoffClassifyM, GivesTheHeaderKind) {
  const MCase& c = GetParam();
  EXPECT_EQ(ageoff::classifyMHeader(bytes(c.line)), c.expected) << c.name;
}

// The same cut at 50 bytes gives different kinds: the forwarded form still reads as undated, the
// dated form with an identifier as none. In the three-digit row "123" replaces two bytes, pushing
// the rest one column to the right.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffClassifyM,
    testing::Values(
        MCase{"dated with identifier", ageoff_test::mDated(1, "98/12/01"), MHeader::dated},
        MCase{"dated, forwarded sender", ageoff_test::mForwarded(12, "98/12/01"), MHeader::dated},
        MCase{"shortest form", ageoff_test::mShort(3), MHeader::undated},
        MCase{"shortest form without line end", ageoff_test::mShort(3).substr(0, 27),
              MHeader::undated},
        MCase{"forwarded sender ending before the date",
              ageoff_test::mForwarded(12, "98/12/01").substr(0, 50) + "\r\n", MHeader::undated},
        MCase{"month and day", ageoff_test::mMonthDay(4, "12/01"), MHeader::undated},
        MCase{"dated form cut before its time",
              ageoff_test::mDated(1, "98/12/01").substr(0, 50) + "\r\n", MHeader::none},
        MCase{"three digits at the front", "123" + ageoff_test::mDated(1, "98/12/01").substr(2),
              MHeader::none},
        MCase{"lowercase sender", " 1  subject text 16.  abc01234  12/01 10:00\r\n", MHeader::none},
        MCase{"body line", "hello\r\n", MHeader::none}),
    ageoff_test::caseName<MCase>);

// A start needs just one byte, but the end is compared whole: a missing CR, a missing line end or
// one extra space after it each make it fail, unlike a template, which ignores what follows.
TEST(AgeoffPlain, StartIsADigitAndEndIsExactlyTheTerminator) {
  EXPECT_TRUE(ageoff::isPlainStart(bytes("0")));
  EXPECT_FALSE(ageoff::isPlainStart(bytes(" 1")));
  EXPECT_FALSE(ageoff::isPlainStart(bytes("")));
  EXPECT_TRUE(ageoff::isPlainEnd(bytes(" \x08\r\n")));
  EXPECT_FALSE(ageoff::isPlainEnd(bytes(" \x08\n")));
  EXPECT_FALSE(ageoff::isPlainEnd(bytes(" \x08")));
  EXPECT_FALSE(ageoff::isPlainEnd(bytes(" \x08\r\n ")));
}

// The recognisers that only the layout check uses: logfold's compact header and the date line
// of a plain message.
TEST(AgeoffSurveyRecognisers, CompactHeaderColumns) {
  const std::string header = ageoff_test::compactMessage(100, "98/11/01");
  EXPECT_TRUE(ageoff::isCompactHeader(bytes(header)));
  EXPECT_TRUE(ageoff::isCompactHeader(bytes(ageoff_test::compactMessage(99999, "11/01"))));
  EXPECT_TRUE(ageoff::isCompactHeader(bytes(ageoff_test::compactMessage(7, "98/11/01"))));
  // These three swap only the five number columns and keep the rest of a good header, so the
  // number alone causes the refusal: zero, blank, and digits with a gap.
  EXPECT_FALSE(ageoff::isCompactHeader(bytes("    0" + header.substr(5))));
  EXPECT_FALSE(ageoff::isCompactHeader(bytes("     " + header.substr(5))));
  EXPECT_FALSE(ageoff::isCompactHeader(bytes(" 1 00" + header.substr(5))));
  // Four letters with four digits keep the width of ABC01234 but not its shape; the next line has
  // a ninth character in the gap before the date.
  EXPECT_FALSE(ageoff::isCompactHeader(bytes("  100 ABCD1234  98/11/01")));
  EXPECT_FALSE(ageoff::isCompactHeader(bytes("  100 ABC012345 98/11/01")));
  EXPECT_FALSE(ageoff::isCompactHeader(bytes("  100 ABC01234  98-11-01")));
  EXPECT_FALSE(ageoff::isCompactHeader(bytes(header.substr(0, 18))));
}

TEST(AgeoffSurveyRecognisers, PlainDateLineColumns) {
  EXPECT_TRUE(ageoff::isPlainDateLine(bytes(ageoff_test::plainDateLine("01", "98/11/01"))));
  // Date and time parts may be padded with spaces, and text may follow the time.
  EXPECT_TRUE(ageoff::isPlainDateLine(bytes(" 01     8/ 1/ 1  9:05  12345")));
  // A date without a time is not enough.
  EXPECT_FALSE(ageoff::isPlainDateLine(bytes(" 01    98/11/01")));
  EXPECT_FALSE(ageoff::isPlainDateLine(bytes(" 01    98-11-01 10:00")));
  EXPECT_FALSE(ageoff::isPlainDateLine(bytes("body line of a message\r\n")));
}

}  // namespace
