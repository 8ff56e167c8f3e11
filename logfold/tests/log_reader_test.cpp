// Tests of the reader: the line-end search at every position and with every kind of byte,
// walking lines of every length and line end across the window's refills, copying lines with
// the end-of-file mark at every edge of the window, and a log that shrinks under the reader.
#include "logfold/log_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "logfold/log_copy.h"
#include "logfold/output_buffer.h"
#include "support/program_runner.h"

namespace {

TEST(LogfoldFindLineEnd, EveryPositionAndFiller) {
  const unsigned char fillers[] = {'a', 0x00, 0x0b, 0x0c, 0x0e, 0x80, 0x8d, 0x8a, 0xff, 0x09};
  for (unsigned char filler : fillers) {
    for (std::size_t length = 0; length < 40; ++length) {
      std::vector<unsigned char> bytes(length, filler);
      EXPECT_EQ(findLineEnd(bytes.data(), length), length) << int(filler) << " " << length;
      for (std::size_t at = 0; at < length; ++at) {
        for (unsigned char end : {'\r', '\n'}) {
          std::vector<unsigned char> line = bytes;
          line[at] = end;
          if (at + 3 < length)
            line[at + 3] = end == '\r' ? '\n' : '\r';
          EXPECT_EQ(findLineEnd(line.data(), length), at) << int(filler) << " " << at;
        }
      }
    }
  }
}

// Walks the file line by line and returns the offsets of the line starts.
std::vector<std::int64_t> lineStarts(const std::string& path, std::size_t windowLimit,
                                     std::size_t refillAt, std::size_t mappedWindow = 0) {
  LogReader reader;
  reader.windowLimit = windowLimit;
  reader.refillAt = refillAt;
  // A mapped window is only ever taken for a log, whose reads are aligned.
  reader.alignedReads = mappedWindow > 0;
  reader.mappedWindowLimit = mappedWindow;
  std::vector<std::int64_t> starts;
  if (!openForReading(path, reader))
    return starts;
  while (!atEndOfLog(reader)) {
    starts.push_back(readOffset(reader));
    EXPECT_TRUE(nextLine(reader));
  }
  return starts;
}

TEST(LogfoldLogReader, LinesAcrossRefills) {
  testsupport::TempDir dir;
  std::string text;
  std::vector<std::int64_t> expected;
  const char* ends[] = {"\r\n", "\r", "\n", "\n\r"};
  for (int i = 0; i < 400; ++i) {
    expected.push_back(static_cast<std::int64_t>(text.size()));
    std::string end = ends[i % 4];
    text += std::string(static_cast<std::size_t>((i * 97) % 3001), 'x') + end;
    if (end == "\n\r")
      expected.push_back(static_cast<std::int64_t>(text.size()) - 1);
  }
  expected.push_back(static_cast<std::int64_t>(text.size()));
  text += "last line without an end";
  testsupport::writeFile(dir.file("L.LOG"), text);
  EXPECT_EQ(lineStarts(dir.file("L.LOG"), kWindowSize, kRefillAt), expected);
  EXPECT_EQ(lineStarts(dir.file("L.LOG"), 1696, 1526), expected);
  // Mapped windows over the log's inner part, then read windows (aligned, as a log's are) to
  // its end.
  const auto aligned = static_cast<std::size_t>(platform::kMapAlignment);
  ASSERT_GT(text.size(), 4 * aligned);
  EXPECT_EQ(lineStarts(dir.file("L.LOG"), kWindowSize, kRefillAt, 2 * aligned), expected);
  EXPECT_EQ(lineStarts(dir.file("L.LOG"), kLogWindowSize, kLogRefillAt, 2 * aligned), expected);
  EXPECT_EQ(lineStarts(dir.file("L.LOG"), kLogWindowSize, kLogRefillAt, 4 * aligned), expected);
}

TEST(LogfoldLogReader, ALogCutShortUnderAMappedWindowIsAReadFailure) {
  const auto aligned = static_cast<std::size_t>(platform::kMapAlignment);
  for (std::size_t cutTo : {std::size_t{0}, std::size_t{5000}, aligned + 7}) {
    testsupport::TempDir dir;
    std::string text;
    while (text.size() < 6 * aligned) text += std::string(70, 'x') + "\r\n";
    testsupport::writeFile(dir.file("L.LOG"), text);
    LogReader reader;
    reader.windowLimit = kLogWindowSize;
    reader.refillAt = kLogRefillAt;
    reader.alignedReads = true;
    reader.mappedWindowLimit = 2 * aligned;
    ASSERT_TRUE(openForReading(dir.file("L.LOG"), reader));
    ASSERT_TRUE(reader.mapped.isMapped());
    ASSERT_EQ(::truncate(dir.file("L.LOG").c_str(), static_cast<off_t>(cutTo)), 0);
    bool read = true;
    std::size_t lines = 0;
    while (read && !atEndOfLog(reader)) {
      read = nextLine(reader);
      ++lines;
    }
    EXPECT_FALSE(read) << "cut to " << cutTo;
    EXPECT_EQ(errno, 0) << "the failure line says that the log changed: " << cutTo;
    EXPECT_LE(lines, 2 * aligned / 72 + 1) << "nothing is read past the first window: " << cutTo;
  }
}

// What copying every line of text gives: each line's bytes and CR LF (a CR LF, a CR or an LF
// ends a line), and an end-of-file mark that ends the text written last, after the line end.
std::string copiedLines(std::string_view text) {
  const bool mark = text.ends_with('\x1a');
  if (mark)
    text.remove_suffix(1);
  std::string copied;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    copied.append(text.substr(0, end)).append("\r\n");
    const bool crLf = text.substr(end).starts_with("\r\n");
    text.remove_prefix(std::min(text.size(), end + (crLf ? 2 : 1)));
  }
  return mark ? copied + '\x1a' : copied;
}

// Copies the file line by line through a window of windowLimit bytes refilled at refillAt.
std::string copyEveryLine(const std::string& path, const std::string& outPath,
                          std::size_t windowLimit, std::size_t refillAt) {
  LogReader reader;
  reader.windowLimit = windowLimit;
  reader.refillAt = refillAt;
  platform::File file;
  if (!openForReading(path, reader) || !file.open(outPath, platform::OpenMode::CreateTruncate))
    return "cannot open";
  OutputBuffer out(file);
  while (!atEndOfLog(reader)) {
    if (!copyLine(reader, out))
      return "copy failed at " + std::to_string(readOffset(reader));
  }
  if (!flushOutput(out))
    return "cannot write";
  file.close();
  return testsupport::readFile(outPath);
}

TEST(LogfoldLogReader, TheEndOfFileMarkStaysLastAtEveryWindowEdge) {
  testsupport::TempDir dir;
  const std::string log = dir.file("L.LOG");
  const std::string copy = dir.file("COPY");
  const std::string endings[] = {"\x1a", "\r\n\x1a", "\r\x1a", "\n\x1a", "\x1a\x1a", "x", ""};
  for (const std::string& ending : endings) {
    // The last line's length moves the mark across the refill point (40) of the window and
    // past the window's end (64), with lines before it that end in every way.
    for (std::size_t length = 0; length < 150; ++length) {
      const std::string text = "ab\r\ncd\nef\r" + std::string(length, 'x') + ending;
      testsupport::writeFile(log, text);
      EXPECT_EQ(copyEveryLine(log, copy, 64, 40), copiedLines(text))
          << length << " " << ending.size();
      EXPECT_EQ(copyEveryLine(log, copy, 1696, 1526), copiedLines(text))
          << length << " " << ending.size();
    }
  }
}

TEST(LogfoldLogReader, AShrunkenLogIsAReadFailure) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("L.LOG"), std::string(40000, 'x') + "\r\n");
  LogReader reader;
  ASSERT_TRUE(openForReading(dir.file("L.LOG"), reader));
  testsupport::writeFile(dir.file("L.LOG"), std::string(100, 'x'));
  EXPECT_FALSE(toLineEnd(reader));
}

}  // namespace
