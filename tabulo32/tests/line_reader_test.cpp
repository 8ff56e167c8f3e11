// The line reader, the number reading, the tokeniser and offsets beyond 32 bits, tested on the
// library's own functions.
#include "tabulo32/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.h"
#include "tabulo32/command_string.h"
#include "tabulo32/decimal.h"
#include "tabulo32/header_lists.h"
#include "tabulo32/text_output.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

struct ReadLine {
  std::string text;
  std::uint64_t offset;  // consumed before the line was read
};

// Reads every line of bytes (first pieces only, as the lists do).
std::vector<ReadLine> readAll(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("IN"), bytes);
  platform::File file;
  EXPECT_TRUE(file.open(dir.file("IN"), platform::OpenMode::Read));
  auto reader = std::make_unique<tabulo32::LineReader>();
  tabulo32::startReader(*reader, &file);
  tabulo32::LineBuffer line;
  std::vector<ReadLine> lines;
  for (;;) {
    std::uint64_t offset = tabulo32::nextLineOffset(*reader);
    if (tabulo32::readLine(*reader, line) == 0)
      break;
    lines.push_back(
        {std::string(reinterpret_cast<const char*>(line.bytes.data()), line.length), offset});
  }
  EXPECT_FALSE(reader->failed);
  return lines;
}

TEST(Tabulo32LineReader, SplitsAtCrAndCountsEveryByte) {
  auto lines = readAll("ab\r\ncd\rX\r\n\r\nlast without end");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "ab\n");
  EXPECT_EQ(lines[0].offset, 0u);
  EXPECT_EQ(lines[1].text, "cd\n");
  EXPECT_EQ(lines[1].offset, 4u);
  // A lone CR ends its line; the byte after it begins the next line.
  EXPECT_EQ(lines[2].text, "X\n");
  EXPECT_EQ(lines[2].offset, 7u);
  EXPECT_EQ(lines[3].text, "\n");
  EXPECT_EQ(lines[3].offset, 10u);
}

TEST(Tabulo32LineReader, LineEndAcrossABlockBoundaryAndLfAtTheStart) {
  // CR is the last byte of the first block, its LF the first of the second.
  std::string first(tabulo32::kBlockSize - 1, 'a');
  std::string bytes = "\n" + first.substr(1) + "\r\nsecond\r\n";
  ASSERT_EQ(bytes.find('\r'), tabulo32::kBlockSize - 1);
  auto lines = readAll(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].offset, 1u);  // the LF at the very start is counted, not returned
  EXPECT_EQ(lines[1].text, "second\n");
  EXPECT_EQ(lines[1].offset, tabulo32::kBlockSize + 1);
}

TEST(Tabulo32LineReader, LongLinesComeInPiecesWithoutLosingBytes) {
  std::string longLine;
  for (int i = 0; i < 100000; ++i) longLine.push_back(static_cast<char>('a' + i % 26));
  std::string bytes = longLine + "\r\nnext\r\n";
  TempDir dir;
  writeFile(dir.file("IN"), bytes);
  platform::File file;
  ASSERT_TRUE(file.open(dir.file("IN"), platform::OpenMode::Read));
  auto reader = std::make_unique<tabulo32::LineReader>();
  tabulo32::startReader(*reader, &file);
  tabulo32::LineBuffer line;
  ASSERT_EQ(tabulo32::readLine(*reader, line), tabulo32::kLineCapacity);
  EXPECT_FALSE(line.complete);
  std::string whole(reinterpret_cast<const char*>(line.bytes.data()), line.length);
  while (!line.complete && tabulo32::readLineContinuation(*reader, line) > 0)
    whole.append(reinterpret_cast<const char*>(line.bytes.data()), line.length);
  EXPECT_EQ(whole, longLine + "\n");
  EXPECT_EQ(tabulo32::nextLineOffset(*reader), longLine.size() + 2);
  // A long line whose pieces were not asked for is skipped whole.
  auto lines = readAll(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "next\n");
  EXPECT_EQ(lines[1].offset, longLine.size() + 2);
}

TEST(Tabulo32Decimal, ReadsAsTheStandardConversionDoes) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  for (const Case& c :
       {Case{"123", 123}, Case{"  -12x", -12}, Case{"+7", 7}, Case{"", 0}, Case{"x5", 0},
        Case{"\t9", 9}, Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}}) {
    EXPECT_EQ(tabulo32::parseLong(
                  std::span(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size())),
              c.value)
        << c.text;
  }
  const std::string line = "12345";
  auto bytes = std::span(reinterpret_cast<const unsigned char*>(line.data()), line.size());
  EXPECT_EQ(tabulo32::fieldNumber(bytes, 1, 3), 23);
  EXPECT_EQ(tabulo32::fieldNumber(bytes, 3, 10), 45);
  EXPECT_EQ(tabulo32::fieldNumber(bytes, 7, 10), 0);
}

TEST(Tabulo32Tokeniser, RunsOfSpacesAreOneSeparatorAndTabsAreNone) {
  auto words = tabulo32::splitCommand("CmdName   -tm  -Ia\tb  ");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], "CmdName");
  EXPECT_EQ(words[1], "-tm");
  EXPECT_EQ(words[2], "-Ia\tb");
}

TEST(Tabulo32Offsets, OffsetsBeyond32BitsAreWrittenWhole) {
  // A reader that has already consumed more than 4 GiB (as after the start of a huge log):
  // the offsets are 64-bit and take as many digits as they need.
  TempDir dir;
  const std::string header = "001/002   ABC01234  Name              Text\r\n";
  const std::string date = " 12    95/01/02 12:34  00000\r\n";
  writeFile(dir.file("IN"), header + date);
  platform::File input;
  ASSERT_TRUE(input.open(dir.file("IN"), platform::OpenMode::Read));
  platform::File output;
  ASSERT_TRUE(output.open(dir.file("OUT"), platform::OpenMode::CreateTruncate));
  auto reader = std::make_unique<tabulo32::LineReader>();
  tabulo32::startReader(*reader, &input);
  const std::uint64_t base = (std::uint64_t{1} << 32) + 5;
  reader->consumed = base;
  tabulo32::CallSettings settings;
  {
    tabulo32::TextOutput writer(output);
    std::uint64_t end = tabulo32::writePlainList(*reader, writer, settings);
    EXPECT_EQ(end, base + header.size() + date.size());
    tabulo32::writeClosingLine(writer, end);
    ASSERT_TRUE(writer.flush());
  }
  std::string list = testsupport::readFile(dir.file("OUT"));
  EXPECT_NE(list.find("\r\n4294967301 00001       Name             Text\r\n" +
                      std::to_string(base + header.size() + date.size()) + " "),
            std::string::npos)
      << list;
}

}  // namespace
