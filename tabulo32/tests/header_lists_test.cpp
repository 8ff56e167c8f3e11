// Header lists of types m and h, run through the host program on small logs whose header
// offsets are known.
#include <gtest/gtest.h>

#include <sstream>

#include "log_fixture.h"
#include "tabulo32/line_reader.h"

namespace {

using namespace tabulo32test;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

struct ListRun {
  int status;
  std::string list;
  std::string err;
};

ListRun listLog(const std::string& log, const std::string& options) {
  TempDir dir;
  writeFile(dir.file("MES.LOG"), log);
  auto result = runTabulo({options + " -I" + dir.file("MES.LOG") + " -O" + dir.file("LIST")});
  return {result.status, readFile(dir.file("LIST")), result.err};
}

TEST(Tabulo32PlainList, WritesEachOfTheFiveFormsAtTheHeadersOffsets) {
  LogBuilder log;
  log.add("login banner");
  auto first = log.add(threeDigitHeader("001", "Taro Yamada", "First subject"));
  log.add(dateLine("00000"));
  log.add("body one");
  log.add(" \b", "\r\n");
  auto second = log.add(threeDigitHeader("002", "Hanako", "Reply subject"));
  log.add(dateLine("00001"));
  auto third = log.add(threeDigitHeader("003", "Marked Name", "Form two", '*'));
  log.add(dateLine("00000"));
  auto fourth = log.add(threeDigitHeader("004", "Marked Again", "Form two reply", 'x'));
  log.add(dateLine("00002"));
  auto fifth = log.add(fiveDigitHeader("00105", "Five digit subject"));
  log.add(dateLine("00104"));
  log.add("last body");
  auto run = listLog(log.bytes, "-tm");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected = kFirstLine + offset8(first) +
                         " 00001       Taro Yamada      First subject\r\n" + offset8(second) +
                         " 00002 00001 Hanako           Reply subject\r\n" + offset8(third) +
                         " 00003       Marked Name      Form two\r\n" + offset8(fourth) +
                         " 00004 00002 Marked Again     Form two reply\r\n" + offset8(fifth) +
                         " 00105 00104 Five digit subject\r\n" + closingLine(log.bytes.size());
  EXPECT_EQ(run.list, expected);
  EXPECT_EQ(first, 14u);
}

// Lines that hold a header's marks ("/" at column 3 or 5, "[" at 5) but begin after no line
// end: after a lone LF, past the first 1299 bytes of a long line, one byte off (they would be
// headers if the LF of the CR LF before them began them), or in no column 3 or 5 at all.
void addDecoyLines(LogBuilder& log, const std::string& lineEnd) {
  log.add("ab/de/g 12/45/ 1/3/5/7/ decoys", lineEnd);
  log.add("01/002   ABC01234  Name              one byte off", lineEnd);
  log.add("01  [95/01/02 12:34]  ABC01234      one byte off", lineEnd);
  log.add("xy\n001/002   ABC01234  Name              after a lone LF", lineEnd);
  log.add("xy\n01/02 [95/01/02 12:34]  after a lone LF", lineEnd);
  log.add(std::string(1299, 'y') + threeDigitHeader("009", "N", "past the first piece"), lineEnd);
}

// A whole block more, so that the next read overwrites every byte of the one before.
void addBlockLine(LogBuilder& log, const std::string& lineEnd) {
  log.add(std::string(tabulo32::kBlockSize, 'z'), lineEnd);
}

// Pads the log with a line so that the next line begins at offset.
void padTo(LogBuilder& log, std::size_t offset, const std::string& lineEnd) {
  log.add(std::string(offset - log.bytes.size() - lineEnd.size(), 'x'), lineEnd);
}

// Where the lines of a header may begin: from well before the end of the first read block, so
// that the date line or the header itself crosses it, to just after it.
constexpr std::size_t kFirstStart = tabulo32::kBlockSize - 80;
constexpr std::size_t kLastStart = tabulo32::kBlockSize + 4;

// Headers are found wherever their lines begin around the end of a read block: the header, its
// "/", its date line or the line end before it on either side, with CR LF or CR alone.
TEST(Tabulo32PlainList, FindsHeadersWhereverTheirLinesBeginAroundTheBlockEnd) {
  for (std::size_t start = kFirstStart; start <= kLastStart; ++start) {
    for (const std::string lineEnd : {"\r\n", "\r"}) {
      LogBuilder log;
      addDecoyLines(log, lineEnd);
      padTo(log, start, lineEnd);
      auto three = log.add(threeDigitHeader("001", "N", "S"), lineEnd);
      log.add(dateLine(), lineEnd);
      auto five = log.add(fiveDigitHeader("00002", "T"), lineEnd);
      log.add(dateLine("00001"), lineEnd);
      addDecoyLines(log, lineEnd);
      addBlockLine(log, lineEnd);
      auto run = listLog(log.bytes, "-tm");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.list, kFirstLine + offset8(three) + " 00001       N                S\r\n" +
                              offset8(five) + " 00002 00001 T\r\n" + closingLine(log.bytes.size()))
          << "header at " << three << ", line end of " << lineEnd.size() << " bytes";
    }
  }
}

TEST(Tabulo32PlainList, StartsAtFirstNumberAndTakesCountHeadersInLogOrder) {
  LogBuilder log;
  std::vector<std::uint64_t> offsets;
  for (const char* number : {"098", "099", "100", "101", "005", "102"}) {
    offsets.push_back(log.add(threeDigitHeader(number, "N", "S")));
    log.add(dateLine());
    log.add("body");
  }
  auto run = listLog(log.bytes, "-S100 -C3");
  ASSERT_EQ(run.status, 0);
  std::string expected = kFirstLine;
  expected += offset8(offsets[2]) + " 00100       N                S\r\n";
  expected += offset8(offsets[3]) + " 00101       N                S\r\n";
  expected += offset8(offsets[4]) + " 00005       N                S\r\n";
  expected += closingLine(offsets[5]);
  EXPECT_EQ(run.list, expected);
}

TEST(Tabulo32PlainList, MarksNumbersAboveTheMarkLimit) {
  LogBuilder log;
  auto a = log.add(threeDigitHeader("150", "N", "S"));
  log.add(dateLine());
  auto b = log.add(threeDigitHeader("151", "N", "S"));
  log.add(dateLine());
  auto c = log.add(fiveDigitHeader("00152", "T"));
  log.add(dateLine());
  auto run = listLog(log.bytes, "-P150");
  EXPECT_EQ(run.list, kFirstLine + offset8(a) + " 00150       N                S\r\n" + offset8(b) +
                          "*00151       N                S\r\n" + offset8(c) +
                          "*00152 00000 T\r\n" + closingLine(log.bytes.size()));
}

TEST(Tabulo32PlainList, PassesOverHeadersWithoutDateLineAndTheLostLastLine) {
  LogBuilder log;
  log.add(threeDigitHeader("001", "N", "no date line follows"));
  log.add("not a date line");
  auto listed = log.add(threeDigitHeader("002", "N", "S"));
  log.add(dateLine());
  log.add("000/002   zero number is no header");
  log.add(dateLine());
  // The last header and date line have no CR after the date line: that line is never seen.
  log.add(threeDigitHeader("003", "N", "S"));
  log.bytes += dateLine();
  auto run = listLog(log.bytes, "");
  EXPECT_EQ(run.list, kFirstLine + offset8(listed) + " 00002       N                S\r\n" +
                          closingLine(log.bytes.size()));
}

TEST(Tabulo32PlainList, WithoutInputWritesFirstAndClosingLine) {
  TempDir dir;
  auto result = runTabulo({"-tm -I" + dir.file("missing") + " -O" + dir.file("LIST")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("LIST")), kFirstLine + closingLine(0));
}

TEST(Tabulo32PlainList, CutsHeadersLongerThan298BytesAndEndsTheLine) {
  LogBuilder log;
  std::string text(400, 'x');
  auto cut = log.add(threeDigitHeader("001", "N", text));
  log.add(dateLine());
  // A header line of exactly 298 bytes and its line end stays whole.
  auto whole = log.add(threeDigitHeader("002", "N", std::string(298 - 38, 'y')));
  log.add(dateLine());
  // A body line far longer than the line buffer is passed over with its offset counted.
  log.add(std::string(100000, 'z'));
  auto after = log.add(fiveDigitHeader("00003", "after the long line"));
  log.add(dateLine());
  auto run = listLog(log.bytes, "");
  EXPECT_EQ(run.list, kFirstLine + offset8(cut) + " 00001       N                " +
                          std::string(298 - 38, 'x') + "\r\n" + offset8(whole) +
                          " 00002       N                " + std::string(298 - 38, 'y') + "\r\n" +
                          offset8(after) + " 00003 00000 after the long line\r\n" +
                          closingLine(log.bytes.size()));
}

TEST(Tabulo32PlainList, ShortLinesGiveSpacesAndAnEmptyText) {
  LogBuilder log;
  auto three = log.add("007/002   ABC01234  Name");  // ends inside the name
  log.add(dateLine());
  auto five = log.add("00008/00002 ABC");  // ends before its text
  log.add(" 12    95/01/02 12:34  12");    // the reply field ends early
  auto run = listLog(log.bytes, "");
  EXPECT_EQ(run.list, kFirstLine + offset8(three) + " 00007       Name             \r\n" +
                          offset8(five) + " 00008 12    \r\n" + closingLine(log.bytes.size()));
}

TEST(Tabulo32PlainList, OrderOfStartAndCountDecidesTheLastNumber) {
  // -S100 -C20 sets the last number to 119; -C20 -S100 leaves it at 20 (from first number 1),
  // which type h, stopping above the last number, shows.
  LogBuilder log;
  auto h100 = log.add(hHeader("100", "a"));
  log.add("x");
  log.add("y");
  auto h119 = log.add(hHeader("119", "b"));
  log.add("x");
  log.add("y");
  auto h120 = log.add(hHeader("120", "c"));
  log.add("x");
  log.add("y");
  auto startThenCount = listLog(log.bytes, "-th -S100 -C20");
  EXPECT_EQ(startThenCount.list, kFirstLine + offset8(h100) +
                                     " 100     01/02 12:34 ABC01234 a\r\n" + offset8(h119) +
                                     " 119     01/02 12:34 ABC01234 b\r\n" + closingLine(h120));
  auto countThenStart = listLog(log.bytes, "-th -C20 -S100");
  EXPECT_EQ(countThenStart.list, kFirstLine + closingLine(h100));
}

TEST(Tabulo32HList, WritesBothFormsWithReferencesFromSubjectOrBody) {
  LogBuilder log;
  log.add("HP>READ NEW");
  auto subject = log.add(hHeader("013", "Re:12 about it"));
  log.add("body");
  log.add("body");
  auto body1 = log.add(hHeader("014", "no ref here"));
  log.add("   #7 first body line");
  log.add("body");
  auto body2 = log.add(hHeader("015", "#0 is none"));
  log.add("no hash");
  log.add("#12345 second body line");
  auto none = log.add(hHeader("016", "plain"));
  log.add("far right: #5");
  log.add("text");
  auto sharp = log.add(hHeader("017", "see #3 and Re:4"));
  log.add("x");
  auto run = listLog(log.bytes, "-tH");
  ASSERT_EQ(run.status, 0);
  std::string expected = kFirstLine;
  expected += offset8(subject) + " 013 012 01/02 12:34 ABC01234 Re:12 about it\r\n";
  expected += offset8(body1) + " 014 007 01/02 12:34 ABC01234 no ref here\r\n";
  expected += offset8(body2) + " 015 123 01/02 12:34 ABC01234 #0 is none\r\n";
  expected += offset8(none) + " 016     01/02 12:34 ABC01234 plain\r\n";
  expected += offset8(sharp) + " 017 003 01/02 12:34 ABC01234 see #3 and Re:4\r\n";
  expected += closingLine(log.bytes.size());
  EXPECT_EQ(run.list, expected);
}

TEST(Tabulo32HList, FindsHeadersWhereverTheirLinesBeginAroundTheBlockEnd) {
  for (std::size_t start = kFirstStart; start <= kLastStart; ++start) {
    for (const std::string lineEnd : {"\r\n", "\r"}) {
      LogBuilder log;
      addDecoyLines(log, lineEnd);
      padTo(log, start, lineEnd);
      auto header = log.add(hHeader("001", "S"), lineEnd);
      addDecoyLines(log, lineEnd);
      addBlockLine(log, lineEnd);
      auto run = listLog(log.bytes, "-th");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.list, kFirstLine + offset8(header) + " 001     01/02 12:34 ABC01234 S\r\n" +
                              closingLine(log.bytes.size()))
          << "header at " << header << ", line end of " << lineEnd.size() << " bytes";
    }
  }
}

TEST(Tabulo32HList, StopsAtTheFirstNumberAboveTheLastNumber) {
  LogBuilder log;
  auto a = log.add(hHeader("199", "a"));
  log.add("x");
  log.add("y");
  auto b = log.add(hHeader("201", "b"));
  log.add("x");
  log.add("y");
  log.add(hHeader("150", "c"));
  log.add("x");
  log.add("y");
  auto run = listLog(log.bytes, "-th -E200");
  EXPECT_EQ(run.list,
            kFirstLine + offset8(a) + " 199     01/02 12:34 ABC01234 a\r\n" + closingLine(b));
}

TEST(Tabulo32HList, AHeaderMetWhileLookingForAReferenceIsListedInItsTurn) {
  LogBuilder log;
  auto a = log.add(hHeader("001", "short message"));
  auto b = log.add(hHeader("002", "next"));
  log.add("#9");
  // The last message of the log has a single body line before the end.
  auto c = log.add(hHeader("003", "last"));
  log.add("only line");
  auto run = listLog(log.bytes, "-th");
  EXPECT_EQ(run.list, kFirstLine + offset8(a) + " 001     01/02 12:34 ABC01234 short message\r\n" +
                          offset8(b) + " 002 009 01/02 12:34 ABC01234 next\r\n" + offset8(c) +
                          " 003     01/02 12:34 ABC01234 last\r\n" + closingLine(log.bytes.size()));
}

TEST(Tabulo32HList, PassesOverLinesThatAreNoHeaders) {
  LogBuilder log;
  log.add(hHeader("000", "zero number"));
  log.add(hHeader("005", "zero day", "95/01/00"));
  log.add("005 [95/01/02 12:34]  column 3 is no space");
  auto ok = log.add(hHeader("006", "ok"));
  log.add("a");
  log.add("b");
  auto run = listLog(log.bytes, "-th");
  EXPECT_EQ(run.list, kFirstLine + offset8(ok) + " 006     01/02 12:34 ABC01234 ok\r\n" +
                          closingLine(log.bytes.size()));
}

}  // namespace

namespace {

struct ManifestEntry {
  std::uint64_t number;
  std::uint64_t headerOffset;
  std::uint64_t endOffset;
};

// Generates a log with loggen and reads its manifest ("number header_offset end_offset").
std::vector<ManifestEntry> generate(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.end(), {"--out", dir.file("MES.LOG"), "--index", dir.file("INDEX")});
  auto result = testsupport::runProgram(testsupport::programPath("loggen"), args);
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<ManifestEntry> entries;
  std::istringstream manifest(readFile(dir.file("INDEX")));
  ManifestEntry entry;
  while (manifest >> entry.number >> entry.headerOffset >> entry.endOffset)
    entries.push_back(entry);
  return entries;
}

// Each list line's offset, and the number in its columns 9-13 (type m) or 9-11 (type h).
std::vector<std::pair<std::uint64_t, std::uint64_t>> listedMessages(const std::string& list,
                                                                    std::size_t numberWidth) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
  std::istringstream lines(list);
  std::string line;
  std::getline(lines, line);  // the first line
  while (std::getline(lines, line)) {
    if (line.size() > 9 + numberWidth && line[9] != '\x81')
      listed.emplace_back(std::stoull(line.substr(0, 8)), std::stoull(line.substr(9, numberWidth)));
  }
  return listed;
}

TEST(Tabulo32GeneratedLogs, ListEveryMessageAtItsTrueOffset) {
  struct Case {
    std::vector<std::string> loggenArgs;
    std::string type;
    std::size_t numberWidth;
    bool linesEnd = true;  // false: the log has no CR, so no line and no message is seen
  };
  const Case cases[] = {
      {{"--layout", "plain", "--count", "400", "--reply-every", "3", "--plain-form2-every", "4",
        "--banner", "--markers", "--long-line-every", "7", "--long-line-bytes", "3000"},
       "-tm",
       5},
      {{"--layout", "plain", "--count", "50", "--first", "99980", "--plain-form", "5"}, "-tm", 5},
      // Lists longer than the output chunk, logs of many blocks, lines longer than a block.
      {{"--layout", "plain", "--count", "3000", "--first", "900", "--reply-every", "4",
        "--passage-every", "5", "--long-line-every", "9", "--long-line-bytes", "40000"},
       "-tm",
       5},
      {{"--layout", "plain", "--count", "1500", "--eol", "cr", "--plain-form2-every", "3",
        "--long-line-every", "4", "--long-line-bytes", "1300", "--no-terminators"},
       "-tm",
       5},
      {{"--layout", "plain", "--count", "200", "--eol", "lf"}, "-tm", 5, false},
      {{"--layout", "h", "--count", "300", "--reply-every", "2", "--banner", "--markers"},
       "-th",
       3},
      {{"--layout", "h", "--count", "2500", "--eol", "cr", "--reply-every", "3",
        "--long-line-every", "5", "--long-line-bytes", "33000"},
       "-th",
       3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto manifest = generate(dir, c.loggenArgs);
    ASSERT_FALSE(manifest.empty());
    auto run = runTabulo({c.type + " -I" + dir.file("MES.LOG") + " -O" + dir.file("LIST")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string list = readFile(dir.file("LIST"));
    auto listed = listedMessages(list, c.numberWidth);
    if (!c.linesEnd) {
      EXPECT_EQ(list, kFirstLine + closingLine(readFile(dir.file("MES.LOG")).size()));
      continue;
    }
    ASSERT_EQ(listed.size(), manifest.size()) << c.type;
    for (std::size_t i = 0; i < manifest.size(); ++i) {
      EXPECT_EQ(listed[i].first, manifest[i].headerOffset) << c.type << " message " << i;
      EXPECT_EQ(listed[i].second, manifest[i].number % 100000) << c.type << " message " << i;
    }
    std::string log = readFile(dir.file("MES.LOG"));
    EXPECT_TRUE(list.ends_with(closingLine(log.size()))) << c.type;
  }
}

}  // namespace
