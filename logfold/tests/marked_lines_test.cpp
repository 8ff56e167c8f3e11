// Tests of the search for lines with a mark at a column (the counting scan of H and compact
// logs) against a byte-by-byte search, and of a log's reader across its large, aligned windows.
#include "logfold/marked_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "logfold/log_reader.h"
#include "support/program_runner.h"

namespace {

// The line starts a byte-by-byte search finds: from < start < until, the byte before a line
// break, the byte at start + column the mark, start + column below end.
std::vector<std::size_t> byHand(const std::string& bytes, std::size_t from, std::size_t until,
                                std::size_t column, char mark) {
  std::vector<std::size_t> found;
  for (std::size_t start = from + 1; start < until && start + column < bytes.size(); ++start) {
    const char before = bytes[start - 1];
    if ((before == '\r' || before == '\n') && bytes[start + column] == mark)
      found.push_back(start);
  }
  return found;
}

std::vector<std::size_t> bySearch(const std::string& bytes, std::size_t from, std::size_t until,
                                  std::size_t column, char mark) {
  std::vector<std::size_t> found;
  markedlines::forEachMarkedLine(reinterpret_cast<const unsigned char*>(bytes.data()), from, until,
                                 bytes.size(), column, static_cast<unsigned char>(mark),
                                 [&](std::size_t start) { found.push_back(start); });
  return found;
}

TEST(LogfoldMarkedLines, Cases) {
  struct Case {
    std::string bytes;
    std::size_t from;
    std::size_t until;
    std::vector<std::size_t> starts;
  };
  const std::string h = "001  [95/01/02 10:00]  ABC01234\r\n";
  const std::vector<Case> cases = {
      {h + h, 0, 100, {h.size()}},   // the first line is not searched
      {h + h, 0, h.size(), {}},      // until is excluded
      {"x\n" + h, 0, 100, {2}},      // after an LF
      {"x\r" + h, 0, 100, {2}},      // after a lone CR
      {"x\r\nabcde[", 0, 100, {3}},  // after CR LF
      {"x\r\n    [", 0, 100, {2}},   // after the CR of CR LF (an LF line)
      {"x\r\n    ", 0, 100, {}},     // the mark column past the end
      {"x\r\nab   [" + std::string(100, 'y'), 0, 4, {3}},
      {"x\r\nab   [" + std::string(100, 'y'), 0, 3, {}},
      {"x\r\n[[[[[[[[", 0, 100, {2, 3}},
      {"x\r\r\r\r\r\r\r\r[[[[", 0, 100, {4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bySearch(c.bytes, c.from, c.until, 5, '['), c.starts) << c.bytes;
    EXPECT_EQ(byHand(c.bytes, c.from, c.until, 5, '['), c.starts) << c.bytes;
  }
}

// Random bytes rich in marks and line breaks, every start and end around the 64-byte steps.
TEST(LogfoldMarkedLines, AgreesWithTheByteSearch) {
  std::mt19937 random(17);
  const char alphabet[] = {'\r', '\n', '[', '/', 'a', ' ', '1'};
  for (int round = 0; round < 40; ++round) {
    std::string bytes(300 + static_cast<std::size_t>(round) * 7, 'a');
    for (char& byte : bytes) byte = alphabet[random() % sizeof alphabet];
    for (std::size_t column : {std::size_t{5}, std::size_t{18}}) {
      const char mark = column == 5 ? '[' : '/';
      for (std::size_t from = 0; from < 70; from += 3) {
        for (std::size_t until = from; until <= bytes.size() + 20; until += 11)
          EXPECT_EQ(bySearch(bytes, from, until, column, mark),
                    byHand(bytes, from, until, column, mark))
              << round << " " << from << " " << until;
      }
    }
  }
}

// A log read through its large windows: every line start, with lines of every length across
// the refills (which start at aligned offsets and keep the bytes already read).
TEST(LogfoldMarkedLines, LogWindowsKeepEveryLineStart) {
  testsupport::TempDir dir;
  std::string text = "001  [95/01/02 10:00]  ABC01234\r\n";
  std::vector<std::int64_t> expected = {0};
  const char* ends[] = {"\r\n", "\r", "\n", "\n\r"};
  for (int i = 0; i < 300; ++i) {
    expected.push_back(static_cast<std::int64_t>(text.size()));
    std::string end = ends[i % 4];
    const std::size_t length = i % 50 == 7 ? kLogWindowSize + 123 : (i * 4099) % 6007;
    text += std::string(length, 'x') + end;
    if (end == "\n\r")
      expected.push_back(static_cast<std::int64_t>(text.size()) - 1);
  }
  expected.push_back(static_cast<std::int64_t>(text.size()));
  text += "last line without an end";
  testsupport::writeFile(dir.file("L.LOG"), text);
  LogReader reader;
  ASSERT_EQ(openLog(dir.file("L.LOG"), reader), kHLayout);
  std::vector<std::int64_t> starts;
  while (!atEndOfLog(reader)) {
    starts.push_back(readOffset(reader));
    ASSERT_EQ(currentLine(reader).substr(0, 1),
              std::string_view(text).substr(static_cast<std::size_t>(readOffset(reader)), 1));
    ASSERT_TRUE(nextLine(reader));
  }
  EXPECT_EQ(starts, expected);
}

}  // namespace
