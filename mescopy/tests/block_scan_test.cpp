// The block-at-a-time pieces of mescopy: the search for lone LFs (against its byte-at-a-time
// definition, at every place around the 16- and 64-byte steps), the list reader's views and
// the shortcut for header-list offsets (against the general reading).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mescopy/list_reader.h"
#include "mescopy/lone_lf_scan.h"
#include "platform/file.h"
#include "support/program_runner.h"

namespace {

std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct LoneLfCase {
  const char* name;
  std::string text;
  std::size_t from;
  bool crBefore;
  std::size_t expected;
};

// The case as the test's name shows it.
void PrintTo(const LoneLfCase& c, std::ostream* out) {
  *out << c.name;
}

class MescopyLoneLf : public ::testing::TestWithParam<LoneLfCase> {};

TEST_P(MescopyLoneLf, FindsTheFirstLfWithoutCrBefore) {
  const LoneLfCase& c = GetParam();
  EXPECT_EQ(mescopy::findLoneLf(bytesOf(c.text), c.from, c.crBefore), c.expected) << c.name;
  EXPECT_EQ(mescopy::findLoneLfBytewise(bytesOf(c.text), c.from, c.crBefore), c.expected) << c.name;
}

std::string crLfLines(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "a line\r\n";
  text.resize(bytes);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    MescopyLoneLfCases, MescopyLoneLf,
    ::testing::Values(
        LoneLfCase{"empty", "", 0, false, 0}, LoneLfCase{"from past the end", "\n", 1, false, 1},
        LoneLfCase{"first byte", "\nabc", 0, false, 0},
        LoneLfCase{"first byte after a CR before the span", "\nabc", 0, true, 4},
        LoneLfCase{"CR before the span matters only at 0", "x\n", 1, true, 1},
        LoneLfCase{"CR LF only", crLfLines(200), 0, false, 200},
        LoneLfCase{"lone LF at 15 (end of the first step)", std::string(15, 'x') + "\n", 0, false,
                   15},
        LoneLfCase{"lone LF at 16 (its CR test reads byte 15)",
                   std::string(16, 'x') + "\n" + std::string(40, 'y'), 0, false, 16},
        LoneLfCase{"CR at 15, LF at 16", std::string(15, 'x') + "\r\n" + std::string(40, 'y'), 0,
                   false, 57},
        LoneLfCase{"lone LF at 64 after CR LF lines", crLfLines(64) + "\n" + crLfLines(70), 0,
                   false, 64},
        LoneLfCase{"lone LF at 63", std::string(63, 'x') + "\n" + crLfLines(70), 0, false, 63},
        LoneLfCase{"CR at 62, LF at 63 (a CR LF split by the step)",
                   crLfLines(63) + "\n" + crLfLines(70), 0, false, 134},
        LoneLfCase{"lone LF in the tail", crLfLines(131) + "\nz", 0, false, 131},
        LoneLfCase{"LF LF: the second is lone too", "ab\r\n\n", 0, false, 4},
        LoneLfCase{"starting after a lone LF", "\n\r\n\n", 1, false, 3},
        LoneLfCase{"CR CR LF", "\r\r\n", 0, false, 3}));

// Random texts of CR, LF and letters, every start: the search agrees with its definition.
TEST(MescopyLoneLf, AgreesWithTheBytewiseSearchOnRandomTexts) {
  std::mt19937 random(17);
  const char alphabet[] = {'\r', '\n', 'a', 'a', 'a', 'a', 'a', 'a'};
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 200, 'a');
    for (char& c : text) c = alphabet[random() % (round % 2 == 0 ? 8 : 3)];
    for (std::size_t from = 0; from <= text.size(); ++from) {
      for (bool crBefore : {false, true}) {
        ASSERT_EQ(mescopy::findLoneLf(bytesOf(text), from, crBefore),
                  mescopy::findLoneLfBytewise(bytesOf(text), from, crBefore))
            << round << " " << from;
      }
    }
  }
}

// The lines the list reader gives as views, and as copies, for `content` in blocks of
// `capacity` bytes.
std::vector<std::string> viewedLines(const std::string& content, std::size_t capacity) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("list"), content);
  platform::File file;
  EXPECT_TRUE(file.open(dir.file("list"), platform::OpenMode::Read));
  mescopy::ListReader reader(file, capacity);
  std::vector<std::string> lines;
  for (std::string_view line; reader.nextView(line);) lines.emplace_back(line);
  EXPECT_FALSE(reader.failed());
  return lines;
}

// The lines as text mode reads them: CR LF as LF, up to a 0x1A byte.
std::vector<std::string> textModeLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size() && text[at] != '\x1A'; ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
      continue;
    line.push_back(text[at]);
    if (text[at] == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

TEST(MescopyListReaderViews, GiveTextModeLinesAtEveryBlockSize) {
  // A CR LF split by a block end, a line longer than a block, a lone CR, CR CR LF, an empty
  // line, a last line without a line end, and (in the second text) the 0x1A mark.
  std::string text =
      "first\r\n" + std::string(40, 'x') + "\r\n" + "a\rb\n\r\n\r\r\n\n" + "0000123\r\n" + "no end";
  for (const std::string& content : {text, text + "\r\n\x1A" + "after\r\n", std::string("\r")}) {
    for (std::size_t capacity = 16; capacity <= 70; ++capacity)
      EXPECT_EQ(viewedLines(content, capacity), textModeLines(content)) << capacity;
  }
}

TEST(MescopyListReaderViews, AgreeWithTextModeOnRandomTexts) {
  std::mt19937 random(5);
  const char alphabet[] = {'\r', '\n', 'a', '0', '\x1A', 'b', 'c', 'd', 'e', 'f'};
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 300, 'a');
    for (char& c : text) c = alphabet[random() % (round % 3 == 0 ? 10 : 4)];
    std::size_t capacity = 16 + random() % 40;
    ASSERT_EQ(viewedLines(text, capacity), textModeLines(text)) << round;
  }
}

// The general reading of a header-list line, written out again as the definition: blanks,
// digits held at the ceiling, the mark in column 8 or after the last digit.
mescopy::TitleLine definitionOf(std::string_view line) {
  constexpr std::uint64_t ceiling = UINT64_MAX / 16;
  mescopy::TitleLine parsed;
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  std::size_t digits = at;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
    parsed.offset = parsed.offset >= ceiling
                        ? ceiling
                        : parsed.offset * 10 + static_cast<std::uint64_t>(line[at] - '0');
  parsed.hasOffset = at > digits;
  std::size_t column = std::max<std::size_t>(8, at);
  parsed.mark = column < line.size() ? static_cast<unsigned char>(line[column]) : -1;
  return parsed;
}

TEST(MescopyTitleLineShortcut, GivesWhatTheGeneralReadingGives) {
  std::vector<std::string> lines = {"00001234C00005 x\n",
                                    "123456789D00005 x\n",
                                    "1234567890123456 x",
                                    "12345678901234567 x",
                                    "123456789012345678C",
                                    "1234567890123456789C",
                                    "99999999999999999999999999C",
                                    "123456789012345678",
                                    "1234567890123456789",
                                    " 00001234C",
                                    "\t1D",
                                    "00001234",
                                    "0000123",
                                    "1",
                                    "",
                                    "x0001234C",
                                    "00001234\n",
                                    "0000000012345678C"};
  for (int length = 1; length <= 24; ++length) lines.push_back(std::string(length, '9') + "CZ");
  for (const std::string& line : lines) {
    mescopy::TitleLine parsed = mescopy::parseTitleLine(line);
    mescopy::TitleLine expected = definitionOf(line);
    EXPECT_EQ(parsed.offset, expected.offset) << line;
    EXPECT_EQ(parsed.hasOffset, expected.hasOffset) << line;
    EXPECT_EQ(parsed.mark, expected.mark) << line;
  }
}

}  // namespace
