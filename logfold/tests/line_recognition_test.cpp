// Tests of the line tests: sender identifiers, the first-header test of each layout, later
// headers of a known layout, and marker lines with their line-end and end-of-log rules.
#include "logfold/line_recognition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One header line of each layout, as the host writes them.
const std::string kCompact = "  123 ABC01234  95/01/02 10:00 subject\r\n";
const std::string kH = "123  [95/01/02 10:00]  ABC01234      subject\r\n";
// The sender starts at column 22: two digits and two spaces take 4 bytes, the subject 16 and two
// more spaces 2.
const std::string kMDated = "12  subject text 16b  ABC01234          95/01/02 10:00\r\n";
const std::string kMHandle = "12  subject text 16b  ABC>handle text   95/01/02 10:00\r\n";
// No date and just one byte behind "ABC>", yet this must still pass as a header.
const std::string kMShortest = "12  subject text 16b  ABC>x\r\n";
const std::string kMNoYear = "12  subject text 16b  ABC01234  01/02 10:00\r\n";
// A three-digit number puts the sender at column 10. The string holds two lines, so the tests also
// cover bytes behind the first line end.
const std::string kPlain3 = "123/X01   ABC01234 subject\r\n 01    95/01/02 10:00  00120\r\n";
// Five digits put the sender at column 12, and the leading zeros drop out of the number, which
// reads as 123.
const std::string kPlain5 = "00123/X0    ABC01234 subject\r\n";

TEST(LogfoldIdentifier, Classes) {
  struct Case {
    const char* text;
    // 1 stands for three capitals and five digits, 2 for three capitals and '>', -1 for neither. A
    // ninth byte spoils the first form if it is a digit (ABC012345) but not if it is a letter or
    // space.
    int expected;
  };
  const Case cases[] = {
      {"ABC01234", 1},  {"ABC01234 x", 1}, {"ABC01234X", 1}, {"ABC012345", -1}, {"ABCD1234", -1},
      {"AB012345", -1}, {"ABC0123", -1},   {"abc01234", -1}, {"ABC>", 2},       {"ABC>x", 2},
      {"AB>", -1},      {"", -1},          {"ABC", -1},      {"ABC 1234", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(classifyIdentifier(c.text), c.expected) << c.text;
}

TEST(LogfoldHeaderLayout, FirstHeaders) {
  struct Case {
    std::string line;
    int layout;
    // What headerLayout leaves in its out parameter. It can be set although the line is refused:
    // "1234/X0" gives layout -1 but number 1234. A number too large for 32 bits stops at
    // 2147483647.
    std::int32_t number;
  };
  const Case cases[] = {
      {kCompact, kCompactLayout, 123},
      {"12345 ABC01234  95/01/02\r\n", kCompactLayout, 12345},
      {kH, kHLayout, 123},
      {kMDated, kMLayout, 12},
      {kMHandle, kMLayout, 12},
      {kMShortest, kMLayout, 12},
      {kMNoYear, kMLayout, 12},
      {" 5  subject text 16b  ABC01234\r\n", kMLayout, 5},
      {kPlain3, kPlainLayout, 123},
      {kPlain5, kPlainLayout, 123},
      // Three leading spaces are too many for a first header.
      {"   12 ABC01234  95/01/02\r\n", -1, 0},
      {"    0 ABC01234  95/01/02\r\n", -1, 0},
      {"x 123 ABC01234\r\n", -1, 0},
      // In the M layout the sender must stand 18 columns after the first byte behind the
      // number, so a mark in column 3 shifts it out of place.
      {"12 *subject text 16b  ABC01234\r\n", -1, 12},
      {"123  [95/01/02 10:00]  ABC0123       x\r\n", -1, 123},
      {"1234/X0   ABC01234\r\n", -1, 1234},
      {"12/X01    ABC01234\r\n", -1, 12},
      {"123/X01   ABCD1234\r\n", -1, 123},
      {"123-ABC01234\r\n", -1, 123},
      {"", -1, 0},
      {"99999999999 ABC01234\r\n", kCompactLayout, 2147483647},
  };
  for (const Case& c : cases) {
    std::int32_t number = 0;
    EXPECT_EQ(headerLayout(c.line, number), c.layout) << c.line;
    // Rows with layout -1 and number 0 leave the number unchecked, so nothing is promised about it
    // there.
    if (c.layout >= 0 || c.number != 0) {
      EXPECT_EQ(number, c.number) << c.line;
    }
  }
}

// With the layout already known, the test differs from the first-header one: three leading spaces
// pass in a compact log, and a mark in column 3 passes in an M log, both refused by headerLayout.
// Number 0 is still refused.
TEST(LogfoldIsHeader, LaterHeaders) {
  struct Case {
    std::string line;
    int layout;
    bool header;
  };
  const Case cases[] = {
      {kCompact, kCompactLayout, true},
      {"   12 ABC01234  95/01/02\r\n", kCompactLayout, true},
      {"    0 ABC01234  95/01/02\r\n", kCompactLayout, false},
      {"  123 ABC01234  95-01-02\r\n", kCompactLayout, false},
      {"  123 ABC012345 95/01/02\r\n", kCompactLayout, false},
      {kH, kHLayout, true},
      {"       123  [95/01/02]  ABC01234\r\n", kHLayout, false},
      {"  3  [95/01/02 10:00]  ABC01234\r\n", kHLayout, true},
      {kMDated, kMLayout, true},
      {kMHandle, kMLayout, true},
      {"12 *subject text 16b  ABC01234\r\n", kMLayout, true},
      {" 5  subject text 16b  ABC01234\r\n", kMLayout, true},
      {"1   subject text 16b  ABC01234\r\n", kMLayout, false},
      {kPlain3, kPlainLayout, true},
      {kPlain5, kPlainLayout, true},
      {"123/X01   ABC0123 \r\n", kPlainLayout, false},
      {kCompact, kHLayout, false},
      {kH, kCompactLayout, false},
      {kPlain3, kCompactLayout, false},
      {"", kCompactLayout, false},
  };
  for (const Case& c : cases) {
    // Needed for the call only; these cases check the returned layout, not the number.
    std::int32_t number = 0;
    EXPECT_EQ(isHeader(c.line, c.layout, number), c.header ? c.layout : -1)
        << c.layout << ": " << c.line;
  }
}

TEST(LogfoldMarkerLine, Lengths) {
  const MarkerList h = setMarkerList(kHLayout);
  const MarkerList plain = setMarkerList(kPlainLayout);
  // The two plain lists differ: the space and backspace marker is in the set list but not in this
  // one.
  const MarkerList plainPrompt = rewriteMarkerList(kPlainLayout);
  const std::string noMessage =
      "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd"
      "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
  struct Case {
    std::string bytes;  // the line and what follows it in the log
    const MarkerList* list;
    // Marker text plus line end, or 0 for no marker: "HP>READ NEW" is 11 bytes and CR LF makes 13,
    // while a lone CR adds 1. At the end of the log the result can exceed the bytes left by one:
    // "HP>" alone gives 4.
    std::size_t length;
  };
  const Case cases[] = {
      {"HP>READ NEW\r\nnext\r\n", &h, 13},
      {"HP>\r\nnext\r\n", &h, 5},
      {"READ NEW\r\nnext\r\n", &h, 10},
      {"HP>\rnext\r\n", &h, 4},
      {"HP>READ OLD\r\nnext\r\n", &h, 0},
      {"HP>\nnext\r\n", &h, 0},
      {"HP> \r\nnext\r\n", &h, 0},
      {"\x81\x84\r\nnext\r\n", &h, 4},
      {noMessage + "\r\nnext\r\n", &h, noMessage.size() + 2},
      // At the very end of the log a marker text needs no CR: at most one byte may follow.
      {"HP>", &h, 4},
      {"HP>\x1a", &h, 4},
      {"HP>\n", &h, 4},
      {"HP>ab", &h, 0},
      {" \x08\r\nnext\r\n", &plain, 4},
      {" \x08\r\nnext\r\n", &plainPrompt, 0},
      {"\x81\x84\r\n", &plainPrompt, 4},
      {"1-2\r\n", &h, 0},
      {"", &h, 0},
  };
  for (const Case& c : cases) {
    // Each string is all that remains of the log, so the "next" line in a row is what keeps the
    // end-of-log rule from applying.
    std::int64_t toEnd = static_cast<std::int64_t>(c.bytes.size());
    EXPECT_EQ(markerLineLength(c.bytes, toEnd, *c.list), c.length) << c.bytes;
  }
  const MarkerList compact = setMarkerList(kCompactLayout);
  EXPECT_EQ(markerLineLength("1-3\r\n", 5, compact), 5u);
  const MarkerList m = setMarkerList(kMLayout);
  // The distance to the end, 16, counts the x of the following line; the result, 13 bytes of text
  // and CR LF, does not.
  EXPECT_EQ(markerLineLength("MAIL>READ NEW\r\nx", 16, m), 15u);
  EXPECT_EQ(markerLineLength("action:SAV\r\nx", 13, m), 12u);
}

}  // namespace
