// The line walk and what is built on it: the walk steps through exactly the lines a byte-by-byte
// reader finds and stops where a line does not end in the block or is longer than a piece; the
// H copies that write runs of lines across messages write the bytes that copying one message
// at a time, line by line, writes; and the survey's short way over an H header leaves what
// surveyLine leaves.
#include "ageoff/line_walk.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ageoff/layout_survey.h"
#include "ageoff/log_reader.h"
#include "ageoff/message_copy.h"
#include "ageoff/templates.h"
#include "fixtures.h"
#include "platform/buffered_io.h"
#include "platform/file.h"
#include "support/program_runner.h"

namespace {

using ageoff::kLinePieceBytes;

std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string textOf(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// ---------------------------------------------------------------------------------------------
// The LF marks of 64 bytes.

struct MarkCase {
  const char* name;
  std::string bytes;  // 64 bytes
};

void PrintTo(const MarkCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffLineFeedMarks : public testing::TestWithParam<MarkCase> {};

// The expected marks, from the bytes themselves.
std::uint64_t lineFeedBits(const std::string& bytes) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n')
      bits |= std::uint64_t{1} << i;
  }
  return bits;
}

TEST_P(AgeoffLineFeedMarks, MarkEveryLineFeedAndNothingElse) {
  const MarkCase& c = GetParam();
  ASSERT_EQ(c.bytes.size(), 64u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
  EXPECT_EQ(ageoff::lineFeedsOf64(bytes), lineFeedBits(c.bytes));
  EXPECT_EQ(ageoff::lineFeedsOneByOne(bytes, 64), lineFeedBits(c.bytes));
  // Fewer bytes: those from count on are not looked at.
  for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 63u}) {
    std::uint64_t below = count == 0 ? 0 : (~std::uint64_t{0} >> (64 - count));
    EXPECT_EQ(ageoff::lineFeedsOneByOne(bytes, count), lineFeedBits(c.bytes) & below) << count;
  }
}

std::string withLineFeedsAt(std::initializer_list<std::size_t> positions, char fill = 'x') {
  std::string bytes(64, fill);
  for (std::size_t at : positions) bytes[at] = '\n';
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffLineFeedMarks,
    testing::Values(MarkCase{"None", std::string(64, 'x')}, MarkCase{"All", std::string(64, '\n')},
                    MarkCase{"FirstByte", withLineFeedsAt({0})},
                    MarkCase{"LastByte", withLineFeedsAt({63})},
                    MarkCase{"EachSixteenEdge", withLineFeedsAt({15, 16, 31, 32, 47, 48})},
                    MarkCase{"CrIsNoLineFeed", withLineFeedsAt({5}, '\r')},
                    MarkCase{"NeighboursOfLf", std::string(32, '\x0b') + std::string(32, '\x09')},
                    MarkCase{"HighBytes", withLineFeedsAt({1, 62}, '\x8a')},
                    MarkCase{"NulBytes", withLineFeedsAt({30}, '\0')}),
    ageoff_test::caseName<MarkCase>);

// ---------------------------------------------------------------------------------------------
// The walk over a block.

// The lines the walk passes from from on, each as its text, and where it stops.
struct Walked {
  std::vector<std::string> lines;
  std::size_t stop = 0;
  bool operator==(const Walked&) const = default;
};

Walked walked(const std::string& block, std::size_t from) {
  ageoff::LineWalk walk = ageoff::walkFrom(bytesOf(block), from);
  Walked result;
  for (std::size_t end = ageoff::walkLineEnd(walk); end != 0; end = ageoff::walkLineEnd(walk)) {
    result.lines.push_back(block.substr(walk.lineStart, end - walk.lineStart));
    walk.lineStart = end;
  }
  result.stop = walk.lineStart;
  return result;
}

// The same found one byte at a time: a line up to and including an LF, at most 2049 bytes;
// the walk stops at a line without an LF in the block or within its first 2049 bytes.
Walked expectedWalk(const std::string& block, std::size_t from) {
  Walked result;
  std::size_t at = from;
  for (;;) {
    std::size_t lineFeed = block.find('\n', at);
    if (lineFeed == std::string::npos || lineFeed - at + 1 > kLinePieceBytes)
      break;
    result.lines.push_back(block.substr(at, lineFeed + 1 - at));
    at = lineFeed + 1;
  }
  result.stop = at;
  return result;
}

struct WalkCase {
  const char* name;
  std::string block;
  std::size_t from;
};

void PrintTo(const WalkCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffLineWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(AgeoffLineWalk, PassesTheWholeLinesOfTheBlock) {
  const WalkCase& c = GetParam();
  Walked expected = expectedWalk(c.block, c.from);
  EXPECT_EQ(walked(c.block, c.from), expected);
}

// Lines of the given lengths (their LF included), of "a".
std::string linesOf(std::initializer_list<std::size_t> lengths) {
  std::string text;
  for (std::size_t length : lengths) text += std::string(length - 1, 'a') + "\n";
  return text;
}

const std::string kPieceLine = linesOf({kLinePieceBytes});
const std::string kOverPieceLine = linesOf({kLinePieceBytes + 1});

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffLineWalk,
    testing::Values(
        WalkCase{"Empty", "", 0}, WalkCase{"OneLine", "abc\r\n", 0},
        WalkCase{"NoLineFeed", "abc", 0}, WalkCase{"PartialLastLine", "ab\r\ncd", 0},
        WalkCase{"EmptyLines", "\n\n\n", 0}, WalkCase{"CrOnly", "a\rb\rc\r\n\r", 0},
        WalkCase{"LineFeedAtEachChunkEdge", linesOf({64, 1, 63, 2, 64, 64, 65, 3}), 0},
        WalkCase{"FromInsideAChunk", linesOf({10, 20, 30, 40, 50}), 10},
        WalkCase{"FromAtAChunkEnd", linesOf({63, 1, 100}), 63},
        WalkCase{"FromAtTheEnd", linesOf({10, 10}), 20},
        WalkCase{"APieceLongLineIsWhole", kPieceLine + "next\n", 0},
        WalkCase{"ALongerLineStopsTheWalk", "x\n" + kOverPieceLine + "next\n", 0},
        WalkCase{"ALongLineWithoutEnd", "x\n" + std::string(5000, 'y'), 0},
        WalkCase{"PieceLongAfterAnOffset", linesOf({5}) + kPieceLine, 5},
        WalkCase{"OverPieceAfterAnOffset", linesOf({7}) + kOverPieceLine, 7},
        WalkCase{"PieceLongEndingAtAChunkEdge", linesOf({63}) + kPieceLine + linesOf({64}), 63},
        WalkCase{"ManyShortLines", linesOf({2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41}), 0}),
    ageoff_test::caseName<WalkCase>);

// ---------------------------------------------------------------------------------------------
// The H copies beside copying one message at a time, line by line.

// The lines of a log as the reader delivers them (pieces of at most 2049 bytes), each with the
// end flag its read leaves: after the last complete line one more read yields an empty line and
// raises the flag; a partial last line raises it itself.
struct LineList {
  std::vector<std::string> lines;
  std::vector<bool> endFlags;
  std::size_t next = 0;
  bool endFlag = false;

  std::string read() {
    if (next >= lines.size()) {
      endFlag = true;
      return "";
    }
    endFlag = endFlags[next];
    return lines[next++];
  }
};

LineList linesOfLog(const std::string& content) {
  LineList list;
  for (const ageoff_test::ReadLine& line : ageoff_test::expectedLines(content)) {
    list.lines.push_back(line.bytes);
    list.endFlags.push_back(line.endFlag);
  }
  return list;
}

bool referenceHeader(const std::string& line) {
  return ageoff::isHHeader(bytesOf(line));
}

bool startsWithPrompt(const std::string& line) {
  return line.compare(0, 3, "HP>") == 0;
}

// The log's last line without a line end, as a copy writes it: with CR LF, an end-of-file
// mark at its end left out.
std::string unterminated(std::string line) {
  if (!line.empty() && line.back() == '\x1a')
    line.pop_back();
  return line.empty() ? line : line + "\r\n";
}

// copyHMessage as the ager's procedure reads: skip to a header, then write line after line; a
// prompt line is judged by the line after it. A call that starts at the end of the log writes
// what is left of its last line with a line end and empties it; so does a prompt written as the
// log's last line.
void referenceCopyHMessage(std::string& current, LineList& log, std::string& out) {
  while (!referenceHeader(current) && !log.endFlag) current = log.read();
  if (log.endFlag) {
    out += unterminated(current);
    current.clear();
  }
  for (;;) {
    out += current;
    current = log.read();
    if (startsWithPrompt(current)) {
      std::string lookAhead = log.read();
      if (lookAhead == ageoff_test::kNotice) {
        current.clear();
      } else {
        bool last = log.endFlag && lookAhead.empty() && current.back() != '\n';
        std::size_t length = current.size() - (last && current.back() == '\x1a' ? 1 : 0);
        if (!referenceHeader(lookAhead) && length > 3)
          out += last ? unterminated(current) : current;
        current = lookAhead;
      }
    }
    if (referenceHeader(current) || log.endFlag)
      return;
  }
}

struct CopyResult {
  std::string moved;
  std::string current;
  std::string rest;
  bool operator==(const CopyResult&) const = default;
};

// count messages moved one at a time, then the rest of the log as copyHRest writes it.
CopyResult referenceCopies(const std::string& content, std::int64_t count) {
  LineList log = linesOfLog(content);
  CopyResult result;
  std::string current;
  for (std::int64_t i = 0; i < count; ++i) referenceCopyHMessage(current, log, result.moved);
  result.current = current;
  result.rest = "\r\n";
  do {
    referenceCopyHMessage(current, log, result.rest);
  } while (!log.endFlag);
  result.rest += unterminated(current) + "HP>";
  return result;
}

std::string writtenBy(const testsupport::TempDir& dir, const std::string& name,
                      const std::function<void(ageoff::LineSink&)>& copy) {
  platform::File file;
  EXPECT_TRUE(file.open(dir.file(name), platform::OpenMode::CreateTruncate));
  {
    platform::BufferedWriter writer(file, 4096);
    ageoff::LineSink sink{&writer};
    copy(sink);
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(sink.bytes, writer.written());
  }
  EXPECT_TRUE(file.close());
  return testsupport::readFile(dir.file(name));
}

CopyResult productCopies(const testsupport::TempDir& dir, std::int64_t count) {
  ageoff::LogReader log;
  EXPECT_TRUE(ageoff::openLog(log, dir.file("log")));
  ageoff::Line line;
  line.clear();
  CopyResult result;
  result.moved = writtenBy(dir, "moved", [&](ageoff::LineSink& sink) {
    EXPECT_TRUE(ageoff::copyHMessages(line, log, sink, count));
  });
  result.current = textOf(line.view());
  result.rest = writtenBy(dir, "rest", [&](ageoff::LineSink& sink) {
    EXPECT_TRUE(ageoff::copyHRest(line, log, sink));
  });
  return result;
}

struct HCopyCase {
  const char* name;
  std::size_t offset;  // where tail starts, after ordinary filler lines
  std::string tail;
};

void PrintTo(const HCopyCase& row, std::ostream* out) {
  *out << row.name;
}

// Ordinary body lines of the given length in all, so that the tail starts at a chosen offset.
std::string filler(std::size_t length) {
  std::string text;
  while (text.size() + 40 <= length) text += std::string(38, 'b') + "\r\n";
  std::size_t left = length - text.size();
  if (left >= 2)
    text += std::string(left - 2, 'c') + "\r\n";
  else if (left == 1)
    text += "\n";
  return text;
}

class AgeoffHCopies : public testing::TestWithParam<HCopyCase> {};

TEST_P(AgeoffHCopies, WriteWhatCopyingOneMessageAtATimeWrites) {
  const HCopyCase& c = GetParam();
  std::string content = ageoff_test::hMessage(1, "24/01/01") + filler(c.offset) + c.tail;
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("log"), content);
  std::size_t headers = 0;
  for (const std::string& line : linesOfLog(content).lines) headers += referenceHeader(line);
  std::vector<std::int64_t> counts = {0, 1, 2, 3};
  for (std::int64_t more : {-1, 0, 1, 3})
    counts.push_back(static_cast<std::int64_t>(headers) + more);
  for (std::int64_t count : counts) {
    if (count < 0)
      continue;
    CopyResult expected = referenceCopies(content, count);
    CopyResult got = productCopies(dir, count);
    EXPECT_EQ(got.moved, expected.moved) << "count " << count;
    EXPECT_EQ(got.current, expected.current) << "count " << count;
    EXPECT_EQ(got.rest, expected.rest) << "count " << count;
  }
}

const std::size_t kBlock = ageoff::kReadBlockBytes;
const std::size_t kMapped = ageoff::kMappedBlockBytes;
const std::string kHead2 = ageoff_test::hHeader(2, "24/01/02");
const std::string kHead3 = ageoff_test::hHeader(3, "24/01/03");
const std::string kMessages = ageoff_test::hMessage(4, "24/01/04") +
                              ageoff_test::hMessage(5, "24/01/05") + "HP>READ NEW\r\n" +
                              ageoff_test::hMessage(6, "24/01/06");
const std::string kNotice = ageoff_test::kNotice;

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffHCopies,
    testing::Values(
        HCopyCase{"PromptBeforeAHeader", 0, "HP>READ NEW\r\n" + kHead2 + "body\r\n" + kMessages},
        HCopyCase{"BarePromptIsDropped", 0, "HP>\r\nbody\r\n" + kMessages},
        HCopyCase{"LongerPromptIsKept", 0, "HP>help\r\nbody\r\n" + kMessages},
        HCopyCase{"PromptAndNotice", 0, "HP>READ 7\r\n" + kNotice + "after\r\n" + kMessages},
        HCopyCase{"NoticeNotWhole", 0,
                  "HP>READ 7\r\n" + kNotice.substr(0, 10) + "\r\n" + kMessages},
        HCopyCase{"TwoPromptsInARow", 0, "HP>one\r\nHP>two\r\n" + kHead2 + kMessages},
        HCopyCase{"PromptsBeforeNoticeAndHeader", 0,
                  "HP>a\r\nHP>b\r\n" + kNotice + kHead2 + "HP>c\r\n" + kHead3},
        HCopyCase{"HLinesThatAreNoPrompts", 0, "Hello\r\nHP\r\nH\r\n" + kMessages},
        HCopyCase{"DigitLinesThatAreNoHeaders", 0,
                  "123 not a header\r\n1\r\n" + kHead2.substr(0, 36) + "\r\n" + kMessages},
        HCopyCase{"HeaderAfterEmptyLines", 0, "\r\n\n\r" + kHead2 + "\n" + kMessages},
        HCopyCase{"EndsInClosingPrompt", 0, kMessages + "HP>"},
        HCopyCase{"EndsInAPartialLine", 0, kMessages + "tail"},
        HCopyCase{"EndsInAPartialHeader", 0, kMessages + kHead2.substr(0, 40)},
        HCopyCase{"EndsInALongerPartialPrompt", 0, kMessages + "HP>bye"},
        HCopyCase{"EndsAfterAPrompt", 0, kMessages + "HP>READ NEW\r\n"},
        HCopyCase{"EndsInClosingPromptAndMark", 0, kMessages + "HP>\x1a"},
        HCopyCase{"EndsInALongerPromptAndMark", 0, kMessages + "HP>bye\x1a"},
        HCopyCase{"PiecesThatBeginAHeaderOrPrompt", 0,
                  std::string(kLinePieceBytes, 'p') + kHead2 +
                      std::string(kLinePieceBytes - 2, 'q') + "\r\nHP>x\r\n" +
                      std::string(kLinePieceBytes, 'r') + "HP>" + "\r\n" + kMessages},
        HCopyCase{"HeaderAcrossTheBlockEnd", kBlock - 20, kHead2 + "body\r\n" + kMessages},
        HCopyCase{"HeaderRightAtTheBlockEnd", kBlock - 40, kHead2 + "body\r\n" + kMessages},
        HCopyCase{"PromptAcrossTheBlockEnd", kBlock - 2, "HP>READ NEW\r\n" + kHead2 + kMessages},
        HCopyCase{"NoticeAcrossTheBlockEnd", kBlock - 13, "HP>READ\r\n" + kNotice + kMessages},
        HCopyCase{"LookAheadInTheNextBlock", kBlock - 13, "HP>READ 1\r\n" + kHead2 + kMessages},
        HCopyCase{"LongLineAcrossTheBlockEnd", kBlock - 3000,
                  std::string(6000, 'L') + "\r\n" + kHead2 + kMessages},
        HCopyCase{"HeaderAcrossTheMappedEnd", kMapped - 30, kHead2 + "body\r\n" + kMessages},
        HCopyCase{"PromptAtTheMappedEnd", kMapped - 1, "\nHP>READ NEW\r\n" + kHead2 + kMessages},
        HCopyCase{"ManyMessagesAcrossBlocks", kBlock - 500,
                  [] {
                    std::string text;
                    for (int i = 2; i < 400; ++i)
                      text += ageoff_test::hMessage(i, "24/02/01") + (i % 7 == 0 ? "HP>\r\n" : "");
                    return text;
                  }()}),
    ageoff_test::caseName<HCopyCase>);

// A write that fails ends the copy at the end of the message it fell in: the copy tells of it.
TEST(AgeoffHCopies, TellOfAFailedWrite) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("log"), kMessages + kMessages);
  ageoff::LogReader log;
  ASSERT_TRUE(ageoff::openLog(log, dir.file("log")));
  platform::File closed;  // never opened: every write fails
  platform::BufferedWriter writer(closed, 4);
  ageoff::LineSink out{&writer};
  ageoff::Line line;
  line.clear();
  EXPECT_FALSE(ageoff::copyHMessages(line, log, out, 5));
  EXPECT_TRUE(out.failed());
  EXPECT_FALSE(log.endFlag) << "the copy ends at the end of the first message";
}

// ---------------------------------------------------------------------------------------------
// The survey's short way over an H header.

void expectSameSurvey(const ageoff::LayoutSurvey& got, const ageoff::LayoutSurvey& expected,
                      const std::string& where) {
  EXPECT_EQ(got.chosen, expected.chosen) << where;
  EXPECT_EQ(got.starts, expected.starts) << where;
  EXPECT_EQ(got.dropped, expected.dropped) << where;
  EXPECT_EQ(got.plainStartsWithDate, expected.plainStartsWithDate) << where;
  EXPECT_EQ(got.plainEnded, expected.plainEnded) << where;
  EXPECT_EQ(got.looseTerminators, expected.looseTerminators) << where;
  EXPECT_EQ(got.hasText, expected.hasText) << where;
  EXPECT_EQ(got.insideMessage, expected.insideMessage) << where;
  EXPECT_EQ(got.plainInside, expected.plainInside) << where;
  EXPECT_EQ(got.previousStartsWithDigit, expected.previousStartsWithDigit) << where;
  EXPECT_EQ(got.previousDropped, expected.previousDropped) << where;
}

// Every state the flags of a survey can be in, for each layout.
std::vector<ageoff::LayoutSurvey> surveyStates() {
  std::vector<ageoff::LayoutSurvey> states;
  for (ageoff::Layout layout : {ageoff::Layout::plain, ageoff::Layout::h, ageoff::Layout::m}) {
    for (unsigned flags = 0; flags < 32; ++flags) {
      ageoff::LayoutSurvey survey;
      survey.chosen = layout;
      survey.hasText = (flags & 1) != 0;
      survey.insideMessage = (flags & 2) != 0;
      survey.plainInside = (flags & 4) != 0;
      survey.previousStartsWithDigit = (flags & 8) != 0;
      survey.previousDropped = (flags & 16) != 0;
      survey.starts = {3, 5, 7, 11};
      survey.dropped = {1, 0, 2, 0};
      states.push_back(survey);
    }
  }
  return states;
}

TEST(AgeoffSurveyHHeader, LeavesWhatSurveyLineLeaves) {
  using ageoff_test::hHeader;
  const std::vector<std::string> lines = {
      hHeader(1, "24/01/01"),
      hHeader(999, "99/12/31"),
      "000  [00/00/00 00:00]  ZZZ99999      \r\n",
      "123  [ 4/ 5/ 6  7: 8]  ABC01234      text after\r\n",
      hHeader(7, "24/01/01").substr(0, 37) + "\n",
      // No header: the survey must be left alone.
      hHeader(7, "24/01/01").substr(0, 36) + "\n",
      "123  (24/01/01 10:00)  ABC01234      \r\n",
      " 12  [24/01/01 10:00]  ABC01234      \r\n",
      "body text\r\n",
      ageoff_test::mDated(1, "24/01/01"),
      ageoff_test::plainDateLine("01", "24/01/01"),
      "\r\n",
  };
  for (const ageoff::LayoutSurvey& state : surveyStates()) {
    for (const std::string& line : lines) {
      ageoff::LayoutSurvey expected = state;
      ageoff::LayoutSurvey got = state;
      bool header = state.chosen == ageoff::Layout::h && ageoff::isHHeader(bytesOf(line));
      if (header)
        ageoff::surveyLine(expected, bytesOf(line), false);
      EXPECT_EQ(ageoff::surveyHHeader(got, bytesOf(line)), header) << line;
      expectSameSurvey(got, expected,
                       line + " layout " + std::to_string(static_cast<int>(state.chosen)));
    }
  }
}

}  // namespace
