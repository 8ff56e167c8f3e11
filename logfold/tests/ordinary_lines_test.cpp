// Tests of the runs of ordinary lines that the copying walks pass in one step, against a walk
// line by line; of the header test that reads the columns of a marked line straight, against
// the full template; and of aging runs whose tested lines lie on every side of the 64-byte
// steps, the refill point of the read windows and the end of the mapped window.
#include "logfold/ordinary_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "logfold/line_recognition.h"
#include "logfold/log_reader.h"
#include "support/program_runner.h"

namespace {

using ordinarylines::FirstByteSet;

FirstByteSet setOf(const std::string& bytes) {
  FirstByteSet set{};
  for (char byte : bytes) ordinarylines::addByte(set, static_cast<unsigned char>(byte));
  return set;
}

// The same walk line by line: a line is passed when it opens with no byte of tested (the first
// line with testFirst false: whatever it opens with), its first line end is a CR followed by
// an LF, and that LF lies inside the whole 64-byte steps from `from` below limit.
std::size_t byHand(const std::string& bytes, std::size_t from, std::size_t limit,
                   const FirstByteSet& tested, bool testFirst) {
  const std::size_t stepsEnd = limit < from ? from : from + (limit - from) / 64 * 64;
  std::size_t start = from;
  for (bool first = true;; first = false) {
    if (start >= limit)
      return start;
    if ((!first || testFirst) &&
        ordinarylines::holds(tested, static_cast<unsigned char>(bytes[start])))
      return start;
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos || end + 1 >= stepsEnd || bytes[end] != '\r' ||
        bytes[end + 1] != '\n')
      return start;
    start = end + 2;
  }
}

std::size_t byRun(const std::string& bytes, std::size_t from, std::size_t limit,
                  const FirstByteSet& tested, bool testFirst) {
  return ordinarylines::ordinaryRunEnd(reinterpret_cast<const unsigned char*>(bytes.data()), from,
                                       limit, tested, testFirst);
}

TEST(LogfoldOrdinaryLines, Cases) {
  const FirstByteSet tested = setOf(" 0123456789H\x81");
  const std::string line = std::string(30, 'x') + "\r\n";  // 32 bytes
  struct Case {
    std::string name;
    std::string bytes;
    std::size_t from;
    std::size_t limit;
    bool testFirst;
    std::size_t end;
  };
  const std::string filler(200, 'y');
  constexpr std::size_t kAll = std::string::npos;  // the limit is the end of the bytes
  const std::vector<Case> cases = {
      {"two steps of lines", line + line + line + line + filler, 0, kAll, true, 128},
      {"a tested first line", "1" + line + line + filler, 0, kAll, true, 0},
      {"a tested first line not tested again", "1" + line + line + filler, 0, kAll, false, 65},
      {"stops at a header", line + "001  [" + line + filler, 0, kAll, true, 32},
      {"stops at a marker's first byte", line + "HP>\r\n" + line + filler, 0, kAll, true, 32},
      {"stops at a space", line + " x\r\n" + filler, 0, kAll, true, 32},
      {"a byte not tested", line + "R\r\n" + line + filler, 0, kAll, true, 67},
      {"a lone LF", line + "ab\n" + line + filler, 0, kAll, true, 32},
      {"a lone CR", line + "ab\r" + line + filler, 0, kAll, true, 32},
      {"CR CR LF", line + "ab\r\r\n" + filler, 0, kAll, true, 32},
      {"LF CR", line + "ab\n\r" + filler, 0, kAll, true, 32},
      {"an LF that opens the run", "\n" + line + filler, 0, kAll, true, 0},
      {"empty lines", "\r\n\r\n\r\n" + line + filler, 0, kAll, true, 38},
      {"CR LF across two steps", std::string(63, 'z') + "\r\n" + line + filler, 0, kAll, true, 97},
      {"a lone CR ending a step", std::string(63, 'z') + "\r" + line + filler, 0, kAll, true, 0},
      {"the last part step left to the caller", line + line + line, 0, 96, true, 64},
      {"a line start at the limit", line + line + filler, 0, 64, true, 64},
      {"from at the limit", line + filler, 40, 40, true, 40},
      {"from past a few bytes", "ab" + line + line + line + filler, 2, kAll, true, 98},
      {"less than one step", line + filler, 0, 63, true, 0},
  };
  for (const Case& c : cases) {
    const std::size_t limit = c.limit == kAll ? c.bytes.size() : c.limit;
    EXPECT_EQ(byRun(c.bytes, c.from, limit, tested, c.testFirst), c.end) << c.name;
    EXPECT_EQ(byHand(c.bytes, c.from, limit, tested, c.testFirst), c.end) << c.name;
  }
}

// Random bytes rich in line ends and tested first bytes, every start and limit around the
// 64-byte steps.
TEST(LogfoldOrdinaryLines, AgreesWithTheLineByLineWalk) {
  std::mt19937 random(23);
  const FirstByteSet tested = setOf(" 0123456789HR\x81");
  const char alphabet[] = {'\r', '\n', 'a', 'b', 'H', ' ', '1', '\x81', '\r', '\n'};
  for (int round = 0; round < 60; ++round) {
    std::string bytes(400 + static_cast<std::size_t>(round) * 5, 'a');
    // Mostly CR LF line ends, some of every other kind.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const unsigned roll = random() % 24;
      if (roll < 2 && i + 1 < bytes.size()) {
        bytes[i] = '\r';
        bytes[++i] = '\n';
      } else if (roll < 6) {
        bytes[i] = alphabet[random() % sizeof alphabet];
      }
    }
    for (std::size_t from = 0; from < 80; from += 1) {
      for (std::size_t limit = from; limit <= bytes.size(); limit += 13) {
        for (bool testFirst : {true, false})
          ASSERT_EQ(byRun(bytes, from, limit, tested, testFirst),
                    byHand(bytes, from, limit, tested, testFirst))
              << round << " " << from << " " << limit << " " << testFirst;
      }
    }
  }
}

// The header test of marked lines (the mark column's byte known, the first byte a space or a
// digit) gives what the full template gives, on lines around every column it reads.
TEST(LogfoldOrdinaryLines, MarkedHeaderTestAgreesWithTheTemplate) {
  struct Case {
    std::string line;
    Layout layout;
    Layout expected;
    std::int32_t number;
  };
  const std::vector<Case> cases = {
      {"001  [26/10/21 06:00]  KTX00211      subject\r\n", kHLayout, kHLayout, 1},
      {"  7  [26/10/21 06:00]  KTX00211      subject\r\n", kHLayout, kHLayout, 7},
      {"99999[26/10/21 06:00]  KTX00211\r\n", kHLayout, kHLayout, 99999},
      {"000  [26/10/21 06:00]  KTX00211      subject\r\n", kHLayout, kNoLayout, 0},
      {"     [26/10/21 06:00]  KTX00211      subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  KTX0021       subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  KTX002111     subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  KTXA0211      subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  KT>00211      subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  KTX>0211      subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  kTX00211      subject\r\n", kHLayout, kNoLayout, 0},
      {"001  [26/10/21 06:00]  KTX00211", kHLayout, kHLayout, 1},    // 31 bytes
      {"001  [26/10/21 06:00]  KTX00211\r", kHLayout, kHLayout, 1},  // 32 bytes
      {"001  [26/10/21 06:00]  KTX0021", kHLayout, kNoLayout, 0},    // 30 bytes
      {"001  [26/10/21 06:00]  KTX002119", kHLayout, kNoLayout, 0},  // a sixth digit
      {"1 2  [26/10/21 06:00]  KTX00211      subject\r\n", kHLayout, kHLayout, 1},
      {"   12 ABC01234  95/01/02 subject\r\n", kCompactLayout, kCompactLayout, 12},
      {"12345 ABC01234  95/01/02 subject\r\n", kCompactLayout, kCompactLayout, 12345},
      {"123456ABC01234  95/01/02 subject\r\n", kCompactLayout, kCompactLayout, 123456},
      {"    0 ABC01234  95/01/02 subject\r\n", kCompactLayout, kNoLayout, 0},
      {"   12 ABC0123   95/01/02 subject\r\n", kCompactLayout, kNoLayout, 0},
      {"   12 ABC012345 95/01/02 subject\r\n", kCompactLayout, kNoLayout, 0},
      {"   12 AB>01234  95/01/02\r\n", kCompactLayout, kNoLayout, 0},
      {"   12 ABC01234  95/01/02", kCompactLayout, kCompactLayout, 12},  // 24 bytes
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(mayBeHeader(c.line, c.layout)) << c.line;
    std::int32_t full = -1;
    std::int32_t straight = -1;
    EXPECT_EQ(isHeader(c.line, c.layout, full), c.expected) << c.line;
    EXPECT_EQ(isMarkedHeader(c.line, c.layout, straight), c.expected) << c.line;
    if (c.expected != kNoLayout) {
      EXPECT_EQ(full, c.number) << c.line;
      EXPECT_EQ(straight, c.number) << c.line;
    }
  }
}

// Random lines that pass the mark column test: both header tests agree on every one.
TEST(LogfoldOrdinaryLines, MarkedHeaderTestAgreesOnRandomLines) {
  std::mt19937 random(29);
  const std::string alphabet = " 0123456789ABZa>[/\r";
  const std::string h = "001  [26/10/21 06:00]  KTX00211      subject\r\n";
  const std::string compact = "   12 ABC01234  95/01/02 subject\r\n";
  int headers = 0;
  for (int round = 0; round < 20000; ++round) {
    const Layout layout = round % 2 == 0 ? kHLayout : kCompactLayout;
    std::string line = layout == kHLayout ? h : compact;
    line.resize(20 + random() % (line.size() - 19));
    for (int change = static_cast<int>(random() % 3); change >= 0; --change)
      line[random() % line.size()] = alphabet[random() % alphabet.size()];
    if (!mayBeHeader(line, layout))
      continue;
    std::int32_t full = -1;
    std::int32_t straight = -1;
    const Layout expected = isHeader(line, layout, full);
    ASSERT_EQ(isMarkedHeader(line, layout, straight), expected) << line;
    if (expected != kNoLayout) {
      ASSERT_EQ(straight, full) << line;
      ++headers;
    }
  }
  EXPECT_GT(headers, 1000);
}

// What an aging run writes of a part of a log: each line with CR LF after it, the marker lines
// (a marker text alone on its line, ended by a CR) left out.
std::string copiedLines(const std::string& text, const std::vector<std::string>& markers) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    std::size_t next = end + 1;
    if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n')
      ++next;
    const std::string line = text.substr(start, end - start);
    bool marker = false;
    for (const std::string& markerText : markers) marker = marker || line == markerText;
    if (!marker || end == text.size() || text[end] != '\r')
      kept += line + "\r\n";
    start = next;
  }
  return kept;
}

// An H log of about bytes bytes whose lines are mostly short and of every kind (headers, marker
// lines and near ones, lines that open with a space or a digit, every line end), with a long
// line now and then, so that tested lines and odd line ends lie on both sides of every 64-byte
// step and every window edge. headers receives the offsets of the header lines.
std::string mixedLog(std::size_t bytes, unsigned seed, std::vector<std::size_t>& headers) {
  std::mt19937 random(seed);
  const std::vector<std::string> starts = {"a",
                                           "H",
                                           "R",
                                           " ",
                                           "7",
                                           "\x81",
                                           "\x82",
                                           "[",
                                           "HP>",
                                           "HP>x",
                                           "READ NEW",
                                           "\x81\x84",
                                           "HP>READ NEW",
                                           "1234 [26/10/21 06:00]  abc00211",
                                           "12345 [26/10/21 06:00]  ABC00211",
                                           ""};
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r\n",   "\r\n",
                                         "\r\n", "\r",   "\n",   "\r\r\n", "\n\r"};
  std::string log = "banner\r\n";
  int number = 0;
  while (log.size() < bytes) {
    const unsigned roll = random() % 100;
    std::string line;
    if (roll < 15 && number < 99999) {
      char header[64];
      std::snprintf(header, sizeof header, "%-5d[26/10/21 06:00]  KTX00211      subject", ++number);
      headers.push_back(log.size());
      line = header;
    } else {
      line = starts[random() % starts.size()];
      std::size_t length = random() % 90;
      if (random() % 2000 == 0)
        length = random() % 200000;
      line += std::string(random() % 4 == 0 ? 0 : length, 'x');
    }
    log += line + ends[random() % ends.size()];
  }
  return log + "last line\r\n";
}

// Aging runs of mixed logs, one read through read windows only, two through a mapped window
// and then read windows: the archive and the log hold exactly what a line-by-line copy writes.
TEST(LogfoldOrdinaryLines, AgingAcrossStepsAndWindowEdges) {
  const std::vector<std::string> markers = {"\x81\x84", "HP>READ NEW", "READ NEW", "HP>",
                                            "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9"
                                            "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57"
                                            "\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
                                            "\x82\xf1\x81\x9f"};
  struct Case {
    std::size_t bytes;
    unsigned seed;
  };
  const Case cases[] = {
      {600000, 1}, {kMappedWindowSize + 300000, 2}, {kMappedWindowSize + 5000, 3}};
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    std::vector<std::size_t> headers;
    const std::string log = mixedLog(c.bytes, c.seed, headers);
    ASSERT_GT(headers.size(), 100U);
    const std::size_t keep = headers.size() / 2;
    const std::size_t split = headers[headers.size() - keep];
    testsupport::writeFile(dir.file("MES00.LOG"), log);
    auto result = testsupport::runProgram(
        testsupport::programPath("logfold"),
        {dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C" + std::to_string(keep), "T99999"});
    ASSERT_EQ(result.status, 0) << c.seed << result.out;
    EXPECT_EQ(result.out, "") << c.seed;
    // Compared as booleans first: a difference in a file of megabytes prints too much.
    const std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
    const std::string rest = testsupport::readFile(dir.file("MES00.LOG"));
    const std::string expectedArchive = copiedLines(log.substr(0, split), markers);
    const std::string expectedRest = copiedLines(log.substr(split), markers);
    EXPECT_TRUE(archive == expectedArchive)
        << c.seed << ": " << archive.size() << " bytes, " << expectedArchive.size() << " expected";
    EXPECT_TRUE(rest == expectedRest)
        << c.seed << ": " << rest.size() << " bytes, " << expectedRest.size() << " expected";
  }
}

// Ordinary lines (of y, CR LF ended) from offset from up to offset to exactly; to - from >= 2.
std::string fillerLines(std::size_t from, std::size_t to) {
  std::string filler;
  while (to - from - filler.size() > 1002) filler += std::string(998, 'y') + "\r\n";
  return filler + std::string(to - from - filler.size() - 2, 'y') + "\r\n";
}

// A line of every kind placed to start just before, at and just after the point where a window
// is refilled (the first read window of a small log, the mapped window of a large one): the
// lines on both sides are copied as a line-by-line copy writes them.
TEST(LogfoldOrdinaryLines, AgingWithEveryKindOfLineAtTheRefillPoint) {
  const std::vector<std::string> markers = {"\x81\x84", "HP>READ NEW", "READ NEW", "HP>"};
  const std::vector<std::string> kinds = {"HP>\r\n",
                                          "x\n",
                                          "x\r",
                                          "x\r\n",
                                          "7 not a header\r\n",
                                          "\r\n",
                                          "HP>\n",
                                          "002  [26/10/21 06:00]  KTX00211      subject\r\n"};
  const std::string header = "001  [26/10/21 06:00]  KTX00211      subject\r\n";
  const std::string lastHeader = "003  [26/10/21 06:00]  KTX00211      subject\r\n";
  struct Edge {
    std::size_t at;
    std::size_t logSize;
    int reach;  // the kinds start from at - reach to at + reach
  };
  const Edge edges[] = {
      {kLogRefillAt, 300000, 3},
      {kMappedWindowSize - (kLogWindowSize - kLogRefillAt), kMappedWindowSize + 100000, 1}};
  for (const Edge& edge : edges) {
    for (const std::string& kind : kinds) {
      for (int delta = -edge.reach; delta <= edge.reach; ++delta) {
        const std::size_t at = edge.at + static_cast<std::size_t>(delta + 100) - 100;
        std::string log = header + fillerLines(header.size(), at) + kind + "body\r\n";
        log += fillerLines(log.size(), edge.logSize);
        const std::size_t split = log.size();
        log += lastHeader + "body\r\n";
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("MES00.LOG"), log);
        auto result =
            testsupport::runProgram(testsupport::programPath("logfold"),
                                    {dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C1", "T99999"});
        const std::string name = std::to_string(edge.at) + " " + std::to_string(delta) + " " +
                                 std::to_string(kind.size());
        ASSERT_EQ(result.status, 0) << name;
        EXPECT_TRUE(testsupport::readFile(dir.file("MES00.ALL")) ==
                    copiedLines(log.substr(0, split), markers))
            << name;
        EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")),
                  copiedLines(log.substr(split), markers))
            << name;
      }
    }
  }
}

}  // namespace
