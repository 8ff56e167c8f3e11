// The list writers read most lines straight from the reader's block (lineEndInBlock,
// lineAfter, findMarkedLine and the moves after them) and build list lines in place in the
// output's chunk. These tests hold those pieces to what readLine and the translated output
// give: at every position around a block boundary, for lines with CR LF, a lone CR, a LF
// inside the text and lines at the piece limit; and the list fields that the fast searches
// find (references in subjects and body lines, offsets of every width, LF in listed bytes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "tabulo32/header_lists.h"
#include "tabulo32/header_tests.h"
#include "tabulo32/line_reader.h"
#include "tabulo32/text_output.h"

namespace {

using namespace tabulo32test;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A reader over bytes, kept with its file.
struct OpenReader {
  TempDir dir;
  platform::File file;
  std::unique_ptr<tabulo32::LineReader> reader = std::make_unique<tabulo32::LineReader>();

  explicit OpenReader(const std::string& bytes) {
    writeFile(dir.file("IN"), bytes);
    EXPECT_TRUE(file.open(dir.file("IN"), platform::OpenMode::Read));
    tabulo32::startReader(*reader, &file);
  }
};

std::string text(const tabulo32::LineReader& reader, std::size_t start, std::size_t end) {
  return std::string(reinterpret_cast<const char*>(reader.buffer.data()) + start, end - start);
}

// Reads the first line (its first piece) with readLine and returns its text without the LF.
std::string readFirstLine(tabulo32::LineReader& reader) {
  tabulo32::LineBuffer line;
  tabulo32::readLine(reader, line);
  std::string bytes(reinterpret_cast<const char*>(line.bytes.data()), line.length);
  if (!bytes.empty() && bytes.back() == '\n')
    bytes.pop_back();
  return bytes;
}

constexpr std::size_t kBlock = tabulo32::kBlockSize;

// Short lines, so that the line before start ends with ending just before it.
std::string paddingTo(std::size_t start, const std::string& ending) {
  std::string log;
  while (log.size() + 100 + 2 + ending.size() <= start) log += std::string(100, 'p') + "\r\n";
  log += std::string(start - log.size() - ending.size(), 'p') + ending;
  return log;
}

TEST(Tabulo32BlockScan, LineEndsInTheBlockAgreeWithReadLineAroundTheBoundary) {
  struct Case {
    std::string ending;  // of the line before the one looked at
    std::string text;    // of the line looked at
  };
  const Case cases[] = {
      {"\r\n", "second"},   {"\r", "second"},
      {"\r\n", "sec\nond"},  // a LF inside the text is no line end
      {"\r\n", "\nsecond"},  // nor the LF after a CR LF
      {"\r\n", ""},
  };
  int inBlock = 0;
  int endInBlock = 0;
  int endNotInBlock = 0;
  for (const Case& c : cases) {
    for (std::size_t start = kBlock - 40; start <= kBlock + 2; ++start) {
      std::string log = paddingTo(start, c.ending) + c.text + "\r\nthird\r\n";
      OpenReader open(log);
      tabulo32::LineReader& reader = *open.reader;
      std::string where = "line at " + std::to_string(start) + ", ending of " +
                          std::to_string(c.ending.size()) + ", text \"" + c.text + "\"";
      while (tabulo32::nextLineOffset(reader) < start) readFirstLine(reader);
      ASSERT_EQ(tabulo32::nextLineOffset(reader), start) << where;
      if (tabulo32::atLineInBlock(reader)) {
        ++inBlock;
        std::size_t lineStart = reader.position;
        std::uint64_t blockEnd = reader.consumed + (reader.fill - reader.position);
        std::size_t end = tabulo32::lineEndInBlock(reader, lineStart);
        if (end == tabulo32::kNotInBlock) {
          ++endNotInBlock;
          EXPECT_GE(start + c.text.size(), blockEnd) << where;
        } else {
          ++endInBlock;
          EXPECT_EQ(text(reader, lineStart, end), c.text) << where;
          std::size_t next = tabulo32::lineAfter(reader, end);
          if (next == tabulo32::kNotInBlock) {
            EXPECT_EQ(start + c.text.size() + 1, blockEnd) << where;
          } else {
            EXPECT_EQ(reader.consumed + (next - lineStart), start + c.text.size() + 2) << where;
          }
        }
      }
      // Looking ahead leaves the reader as it was: readLine still gives the same lines.
      EXPECT_EQ(readFirstLine(reader), c.text) << where;
      EXPECT_EQ(readFirstLine(reader), "third") << where;
    }
  }
  // Every kind of answer was met.
  EXPECT_GT(inBlock, 100);
  EXPECT_GT(endInBlock, 100);
  EXPECT_GT(endNotInBlock, 5);
}

TEST(Tabulo32BlockScan, ALookAheadThatStopsShortKeepsTheLinesBeforeItRight) {
  // A header near the end of the block, a body line in the block and one that runs into the
  // next block: the look-ahead finds the first two line ends and then none. Reading the
  // header the ordinary way afterwards must still end it at its own line end, not at one the
  // look-ahead found later in the block.
  int looked = 0;
  for (std::size_t headerStart = kBlock - 70; headerStart <= kBlock - 13; ++headerStart) {
    std::string log = paddingTo(headerStart, "\r\n") + "HEADER\r\nbody\r\n" +
                      std::string(100, 'b') + "\r\nlast\r\n";
    OpenReader open(log);
    tabulo32::LineReader& reader = *open.reader;
    while (tabulo32::nextLineOffset(reader) < headerStart) readFirstLine(reader);
    std::string where = "header at " + std::to_string(headerStart);
    ASSERT_TRUE(tabulo32::atLineInBlock(reader)) << where;
    std::size_t end = tabulo32::lineEndInBlock(reader, reader.position);
    ASSERT_NE(end, tabulo32::kNotInBlock) << where;
    std::size_t body = tabulo32::lineAfter(reader, end);
    ASSERT_NE(body, tabulo32::kNotInBlock) << where;
    std::size_t bodyEnd = tabulo32::lineEndInBlock(reader, body);
    ASSERT_NE(bodyEnd, tabulo32::kNotInBlock) << where;
    std::size_t longLine = tabulo32::lineAfter(reader, bodyEnd);
    if (longLine != tabulo32::kNotInBlock) {
      EXPECT_EQ(tabulo32::lineEndInBlock(reader, longLine), tabulo32::kNotInBlock) << where;
      ++looked;
    }
    EXPECT_EQ(readFirstLine(reader), "HEADER") << where;
    EXPECT_EQ(readFirstLine(reader), "body") << where;
    EXPECT_EQ(readFirstLine(reader), std::string(100, 'b')) << where;
    EXPECT_EQ(readFirstLine(reader), "last") << where;
  }
  EXPECT_GT(looked, 40);
}

TEST(Tabulo32BlockScan, ALineLongerThanOnePieceIsNotTakenInTheBlock) {
  // 1298 bytes and the CR fill one piece of a line; a longer line is left to readLine.
  const struct {
    std::size_t length;  // bytes before the CR
    bool inOnePiece;
  } cases[] = {{0, true}, {1, true}, {1297, true}, {1298, true}, {1299, false}, {5000, false}};
  for (const auto& c : cases) {
    OpenReader open("x\r\n" + std::string(c.length, 'q') + "\r\nnext\r\n");
    tabulo32::LineReader& reader = *open.reader;
    readFirstLine(reader);
    ASSERT_TRUE(tabulo32::atLineInBlock(reader));
    std::size_t end = tabulo32::lineEndInBlock(reader, reader.position);
    EXPECT_EQ(end != tabulo32::kNotInBlock, c.inOnePiece) << c.length;
    if (end != tabulo32::kNotInBlock) {
      EXPECT_EQ(end - reader.position, c.length);
    }
    EXPECT_EQ(readFirstLine(reader), std::string(std::min<std::size_t>(c.length, 1299), 'q'));
    EXPECT_EQ(readFirstLine(reader), "next");
  }
}

TEST(Tabulo32BlockScan, MovesCountEveryByteAsReadLineDoes) {
  const std::string log = "first\r\nsecond\rthird\r\n\r\nlast\r\n";
  OpenReader open(log);
  tabulo32::LineReader& reader = *open.reader;
  EXPECT_EQ(readFirstLine(reader), "first");
  ASSERT_TRUE(tabulo32::atLineInBlock(reader));
  EXPECT_EQ(tabulo32::nextLineOffset(reader), 7u);
  std::size_t end = tabulo32::lineEndInBlock(reader, reader.position);
  ASSERT_EQ(text(reader, reader.position, end), "second");
  std::size_t third = tabulo32::lineAfter(reader, end);  // after a lone CR
  ASSERT_EQ(third, end + 1);
  tabulo32::passLineEnd(reader, end);
  EXPECT_EQ(tabulo32::nextLineOffset(reader), 14u);
  end = tabulo32::lineEndInBlock(reader, reader.position);
  std::size_t empty = tabulo32::lineAfter(reader, end);  // after CR LF
  ASSERT_EQ(empty, end + 2);
  tabulo32::passToLine(reader, empty);
  EXPECT_EQ(tabulo32::nextLineOffset(reader), 21u);
  EXPECT_EQ(readFirstLine(reader), "");
  EXPECT_EQ(readFirstLine(reader), "last");
  EXPECT_EQ(tabulo32::nextLineOffset(reader), log.size());
}

TEST(Tabulo32BlockScan, FindsTheFirstLineWithTheMarkAtItsColumn) {
  const struct {
    std::string log;       // the first line is read before the search
    std::string expected;  // the marked line's first bytes, "" for none
  } cases[] = {
      {"r\r\n123/456 x\r\n", "123/456"},
      {"r\r\nab/\r\n12345/67890\r\n", "12345/67890"},  // "/" at column 2 is no mark
      {"r\r\nxx\n123/4\r\n", ""},                      // a LF alone begins no line
      {"r\r\n\n123/4\r\n", ""},                        // nor after CR LF: that LF is text
      {"r\r123/4\r", "123/4"},                         // after a lone CR
      {"r\r\nxyz\r\n", ""},
  };
  for (const auto& c : cases) {
    OpenReader open(c.log);
    tabulo32::LineReader& reader = *open.reader;
    readFirstLine(reader);
    ASSERT_TRUE(tabulo32::atLineInBlock(reader)) << c.log;
    std::size_t start = tabulo32::findMarkedLine(reader, '/', 3, 5);
    if (c.expected.empty()) {
      EXPECT_EQ(start, tabulo32::kNoMarkedLine) << c.log;
      continue;
    }
    ASSERT_NE(start, tabulo32::kNoMarkedLine) << c.log;
    EXPECT_EQ(text(reader, start, start + c.expected.size()), c.expected) << c.log;
  }
}

struct ListRun {
  int status;
  std::string list;
};

ListRun listLog(const std::string& log, const std::string& options) {
  TempDir dir;
  writeFile(dir.file("MES.LOG"), log);
  auto result = runTabulo({options + " -I" + dir.file("MES.LOG") + " -O" + dir.file("LIST")});
  return {result.status, readFile(dir.file("LIST"))};
}

// The reference column of a one-message H list: three digits, or three spaces.
std::string listedReference(const std::string& subject, const std::vector<std::string>& body) {
  LogBuilder log;
  log.add(hHeader("001", subject));
  for (const std::string& line : body) log.add(line);
  auto run = listLog(log.bytes, "-th");
  EXPECT_EQ(run.status, 0);
  std::size_t line = run.list.find("\r\n") + 2;
  return run.list.substr(line + 13, 3);
}

TEST(Tabulo32BlockScan, SubjectReferencesAtEveryPositionAndLength) {
  // "#" and a number, or "Re", one byte and a number, at one of the first 40 positions of
  // the subject; every length through the 8-, 16- and 40-byte steps of the search.
  for (std::size_t at = 0; at < 48; ++at) {
    for (std::size_t tail = 0; tail < 20; tail += 3) {
      std::string hash = std::string(at, 'x') + "#42" + std::string(tail, 'y');
      EXPECT_EQ(listedReference(hash, {"a", "b"}), at < 40 ? "042" : "   ")
          << "# at " << at << ", " << hash.size() << " bytes";
      std::string re = std::string(at, 'x') + "rE:7" + std::string(tail, 'y');
      EXPECT_EQ(listedReference(re, {"a", "b"}), at < 40 ? "007" : "   ")
          << "rE at " << at << ", " << re.size() << " bytes";
    }
  }
  const struct {
    std::string subject;
    std::string expected;
  } cases[] = {
      {"", "   "},
      {"#0 and Re 5", "005"},             // a zero number is no reference: the search goes on
      {"R", "   "},                       // "R" at the end, nothing after
      {"Re", "   "},                      // "Re" with no byte after it
      {"Re5", "   "},                     // the number begins after one more byte
      {"Rx:5 re-9", "009"},               // "R" without "e" is passed over
      {"\x82\x72\x82\x52 Re.12", "012"},  // Shift-JIS trail bytes "r" and "R"
      {"#1234", "123"},                   // three bytes at most
      {"abc#-5", "429"},                  // -5 is no zero: written unsigned, 4294967291
  };
  for (const auto& c : cases)
    EXPECT_EQ(listedReference(c.subject, {"a", "b"}), c.expected) << c.subject;
}

TEST(Tabulo32BlockScan, BodyReferencesInTheFirstTenBytesOfShortAndLongLines) {
  for (std::size_t at = 0; at < 12; ++at) {
    for (std::size_t tail : {0u, 2u, 6u, 20u}) {
      std::string line = std::string(at, ' ') + "#8" + std::string(tail, 'z');
      EXPECT_EQ(listedReference("none", {line, "b"}), at < 10 ? "008" : "   ")
          << "# at " << at << " of " << line.size() << " bytes";
      EXPECT_EQ(listedReference("none", {"a", line}), at < 10 ? "008" : "   ")
          << "second body line, # at " << at << " of " << line.size() << " bytes";
    }
  }
  EXPECT_EQ(listedReference("none", {"#", "#0"}), "   ");
  EXPECT_EQ(listedReference("none", {"##5 and more text", "b"}), "005");
}

TEST(Tabulo32BlockScan, ListedBytesWithALineFeedGoThroughTheTranslation) {
  // A LF that follows no CR is part of a line; a list line that copies it writes CR LF.
  LogBuilder log;
  auto h = log.add(hHeader("001", "one\ntwo"));
  log.add("a");
  log.add("b");
  auto run = listLog(log.bytes, "-th");
  EXPECT_EQ(run.list, kFirstLine + offset8(h) + " 001     01/02 12:34 ABC01234 one\r\ntwo\r\n" +
                          closingLine(log.bytes.size()));
  LogBuilder plain;
  auto p = plain.add(fiveDigitHeader("12345", "sub\nject"));
  plain.add(dateLine("12\n45"));
  auto q = plain.add(fiveDigitHeader("12346", "plain"));
  plain.add(dateLine("1\n345"));
  run = listLog(plain.bytes, "-tm");
  EXPECT_EQ(run.list, kFirstLine + offset8(p) + " 12345 12\r\n45 sub\r\nject\r\n" + offset8(q) +
                          " 12346 1\r\n345 plain\r\n" + closingLine(plain.bytes.size()));
}

// Lists a one-message log of each type from a reader that has consumed base bytes already.
std::string listFrom(std::uint64_t base, bool hLayout) {
  TempDir dir;
  const std::string log = hLayout
                              ? hHeader("001", "S") + "\r\na\r\nb\r\n"
                              : threeDigitHeader("001", "N", "T") + "\r\n" + dateLine() + "\r\n";
  writeFile(dir.file("IN"), log);
  platform::File input;
  EXPECT_TRUE(input.open(dir.file("IN"), platform::OpenMode::Read));
  platform::File output;
  EXPECT_TRUE(output.open(dir.file("OUT"), platform::OpenMode::CreateTruncate));
  auto reader = std::make_unique<tabulo32::LineReader>();
  tabulo32::startReader(*reader, &input);
  reader->consumed = base;
  tabulo32::CallSettings settings;
  {
    tabulo32::TextOutput writer(output);
    if (hLayout)
      tabulo32::writeHLayoutList(*reader, writer, settings);
    else
      tabulo32::writePlainList(*reader, writer, settings);
    EXPECT_TRUE(writer.flush());
  }
  std::string list = readFile(dir.file("OUT"));
  return list.substr(list.find("\r\n") + 2);
}

TEST(Tabulo32BlockScan, OffsetsOfEveryWidthAreWrittenWhole) {
  const struct {
    std::uint64_t base;
    std::string digits;
  } cases[] = {
      {0, "00000000"},
      {7, "00000007"},
      {99999999, "99999999"},
      {100000000, "100000000"},
      {1234567890, "1234567890"},
      {9999999999999999u, "9999999999999999"},
      {10000000000000000u, "10000000000000000"},
      {18446744073709551000u, "18446744073709551000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listFrom(c.base, true), c.digits + " 001     01/02 12:34 ABC01234 S\r\n") << c.base;
    EXPECT_EQ(listFrom(c.base, false), c.digits + " 00001       N                T\r\n") << c.base;
  }
}

tabulo32::Line bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(Tabulo32BlockScan, TheByteAtColumnFiveRejectsOnlyLinesThatAreNoHeaders) {
  // The walk over the block passes a line by its byte at column 5 before the full test; every
  // line the full test takes must pass that byte, and the full test's answers stay as they were.
  const struct {
    std::string line;
    bool header;
  } cases[] = {
      {hHeader("001", "text"), true},
      {"001  [95/01/02 12:34]", true},  // 21 bytes: the shortest header, with no text
      {"001  [95/01/02 12:34", false},  // 20 bytes: no column 20
      {"001  (95/01/02 12:34]  ABC01234      text", false},
      {"001   [95/01/02 12:34]  ABC01234      text", false},  // "[" at column 6
      {"01  [95/01/02 12:34]  ABC01234      text", false},    // "[" at column 4
      {"000  [95/01/02 12:34]  ABC01234      text", false},   // number 0
      {"001  [95/00/02 12:34]  ABC01234      text", false},   // month 0
      {"001  [95/01/02 12:34)  ABC01234      text", false},
      {"001 x[95/01/02 12:34]  ABC01234      text", false},
      {"     [    [    [    [    [    [", false},
      {"", false},
      {"[[[[[[[[[[[[[[[[[[[[[[[[", false},
  };
  for (const auto& c : cases) {
    tabulo32::Line line = bytesOf(c.line);
    EXPECT_EQ(tabulo32::isHLayoutHeader(line), c.header) << c.line;
    if (tabulo32::isHLayoutHeader(line)) {
      EXPECT_TRUE(tabulo32::mayBeHLayoutHeader(line)) << c.line;
    }
    if (!tabulo32::mayBeHLayoutHeader(line)) {
      EXPECT_FALSE(tabulo32::isHLayoutHeader(line)) << c.line;
    }
  }
}

TEST(Tabulo32BlockScan, TheWalkOverTheBlockListsWhatTheLinesSayWhereverTheBlockEnds) {
  // Three messages: the first with its reference in its second body line, the second with a
  // LF in its subject and no body (the third header follows at once and is listed in its own
  // turn), the third with its reference in the subject. Every line of them, and each line end,
  // crosses the end of the first block in one of the runs.
  int runs = 0;
  for (std::size_t start = kBlock - 160; start <= kBlock + 4; ++start) {
    for (const std::string lineEnd : {"\r\n", "\r"}) {
      LogBuilder log;
      log.bytes = paddingTo(start, lineEnd);
      auto first = log.add(hHeader("001", "S"), lineEnd);
      log.add("a", lineEnd);
      log.add("#5 body", lineEnd);
      auto second = log.add(hHeader("002", "one\ntwo"), lineEnd);
      auto third = log.add(hHeader("003", "Re:1 x"), lineEnd);
      log.add("c", lineEnd);
      log.add(std::string(kBlock, 'z'), lineEnd);
      ASSERT_EQ(first, start);
      auto run = listLog(log.bytes, "-th");
      ASSERT_EQ(run.status, 0);
      EXPECT_EQ(run.list, kFirstLine + offset8(first) + " 001 005 01/02 12:34 ABC01234 S\r\n" +
                              offset8(second) + " 002     01/02 12:34 ABC01234 one\r\ntwo\r\n" +
                              offset8(third) + " 003 001 01/02 12:34 ABC01234 Re:1 x\r\n" +
                              closingLine(log.bytes.size()))
          << "first header at " << first << ", line end of " << lineEnd.size() << " bytes";
      ++runs;
    }
  }
  EXPECT_EQ(runs, 330);
}

}  // namespace
