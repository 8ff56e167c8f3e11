// The block reader and the one-reading survey and count: lines found with the marks of a whole
// block are the lines a byte-by-byte reader finds, also where a line, a CR LF or a 2049-byte
// piece meets the end of a 1 MiB block; runs of lines written at once are the bytes written
// one by one; the fast header tests are the templates; and surveying and counting in one
// reading finds what the survey and the counting pass find each in a reading of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ageoff/counting_pass.h"
#include "ageoff/layout_survey.h"
#include "ageoff/log_reader.h"
#include "ageoff/passages.h"
#include "ageoff/settings.h"
#include "ageoff/templates.h"
#include "ageoff/tests/template_reading.h"
#include "fixtures.h"
#include "platform/buffered_io.h"
#include "platform/file.h"
#include "support/program_runner.h"

namespace {

using ageoff::kLinePieceBytes;
using ageoff::kReadBlockBytes;

using ageoff_test::expectedLines;
using ageoff_test::ReadLine;

std::string textOf(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<ReadLine> viewedLines(const std::string& path) {
  ageoff::LogReader log;
  EXPECT_TRUE(ageoff::openLog(log, path));
  std::vector<ReadLine> lines;
  ageoff::Line spare;
  do {
    std::span<const unsigned char> line = ageoff::readLineView(log, spare);
    lines.push_back({textOf(line), log.endFlag});
  } while (!log.endFlag);
  return lines;
}

std::vector<ReadLine> copiedLines(const std::string& path) {
  ageoff::LogReader log;
  EXPECT_TRUE(ageoff::openLog(log, path));
  std::vector<ReadLine> lines;
  ageoff::Line line;
  do {
    ageoff::readLine(log, line);
    lines.push_back({textOf(line.view()), log.endFlag});
  } while (!log.endFlag);
  return lines;
}

// Filler of the given length made of short whole lines, so that a line starts right after it
// at a chosen offset.
std::string filler(std::size_t length) {
  std::string text;
  while (text.size() + 40 <= length) text += std::string(38, 'a') + "\r\n";
  std::size_t left = length - text.size();
  if (left >= 2)
    text += std::string(left - 2, 'b') + "\r\n";
  else if (left == 1)
    text += "\n";
  return text;
}

struct BoundaryCase {
  const char* name;
  std::size_t offset;  // where tail starts, counted from the start of the log
  std::string tail;
};

void PrintTo(const BoundaryCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffBlockBoundary : public testing::TestWithParam<BoundaryCase> {};

TEST_P(AgeoffBlockBoundary, ViewsAndCopiesAreTheLinesOfTheBytes) {
  const BoundaryCase& c = GetParam();
  std::string content = filler(c.offset) + c.tail;
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("log"), content);
  std::vector<ReadLine> expected = expectedLines(content);
  EXPECT_EQ(viewedLines(dir.file("log")), expected);
  EXPECT_EQ(copiedLines(dir.file("log")), expected);
}

const std::size_t kBlock = kReadBlockBytes;
const std::size_t kMapped = ageoff::kMappedBlockBytes;
const std::string kLong(5000, 'q');
const std::string kPiece(kLinePieceBytes, 'p');

INSTANTIATE_TEST_SUITE_P(
    Cases, AgeoffBlockBoundary,
    testing::Values(
        BoundaryCase{"LfLastByteOfBlock", kBlock - 3, "xy\nzz\r\n"},
        BoundaryCase{"CrLastByteLfFirstOfNext", kBlock - 3, "xy\r\nzz\r\n"},
        BoundaryCase{"LineStartsAtBlockEnd", kBlock, "first of the next block\r\nmore\r\n"},
        BoundaryCase{"LineRunsAcross", kBlock - 10, "0123456789abcdefghij\r\nnext\r\n"},
        BoundaryCase{"PieceEndsAtBlockEnd", kBlock - kLinePieceBytes, kPiece + "rest\r\n"},
        BoundaryCase{"PieceRunsAcross", kBlock - 100, kPiece + kPiece + "\r\n"},
        BoundaryCase{"LongLineAcrossTwoBlocks", kBlock - 3000, kLong + kLong + "\r\nend\r\n"},
        BoundaryCase{"CrOnlyLinesAcross", kBlock - 50, std::string(6000, '\r') + "x\r"},
        BoundaryCase{"LfOnlyLines", kBlock - 5, "a\nb\nc\nd\ne\nf\n"},
        BoundaryCase{"NoLineEndAtAll", 0, std::string(kBlock + 7000, 'n')},
        BoundaryCase{"PartialLastLineAfterBlock", kBlock + 3, "tail without end"},
        BoundaryCase{"EndsExactlyAtBlock", kBlock - 2, "\r\n"},
        BoundaryCase{"FullPieceAtTheEnd", kBlock - 4, "ab\r\n" + kPiece},
        BoundaryCase{"TwoBlocksAndABit", 2 * kBlock - 1, "\n\r\n\r\r\n"},
        BoundaryCase{"CrEndsAPiece", 10, std::string(kLinePieceBytes - 1, 'p') + "\r\nnext\r\n"},
        BoundaryCase{"CrEndsAPieceAtBlockEnd", kBlock - kLinePieceBytes,
                     std::string(kLinePieceBytes - 1, 'p') + "\r\nnext\r\n"},
        BoundaryCase{"SmallLog", 0, "a\r\nb"}, BoundaryCase{"EmptyLog", 0, ""},
        // A log longer than a mapped block: the blocks that lie whole in it are mapped, the
        // rest is read on from where the last mapped block ended.
        BoundaryCase{"LfLastByteOfAMappedBlock", kMapped - 3, "xy\nzz\r\n"},
        BoundaryCase{"CrLfAcrossTheMappedEnd", kMapped - 1, "\r\nzz\r\n"},
        BoundaryCase{"LineRunsFromAMappedIntoAReadBlock", kMapped - 10,
                     "0123456789abcdefghij\r\nnext\r\n"},
        BoundaryCase{"PieceRunsAcrossTheMappedEnd", kMapped - 100, kPiece + kPiece + "\r\n"},
        BoundaryCase{"LogEndsWithTheMappedBlock", kMapped - 2, "\r\n"},
        BoundaryCase{"TwoMappedBlocksAndABit", 2 * kMapped - 1, "\n\r\n\r\r\nlast"}));

// A log cut short by another program while a block of it is mapped: the reader does not end
// the program, and the reading ends as a failed read (with no system error: the file changed),
// never as the end of a shorter log.
TEST(AgeoffMappedBlocks, ALogCutShortUnderAMappedBlockIsAFailedRead) {
  for (std::size_t cutTo : {std::size_t{0}, std::size_t{1000}, kMapped / 2, kMapped - 1}) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("log"), filler(2 * kMapped + 100));
    ageoff::LogReader log;
    ASSERT_TRUE(ageoff::openLog(log, dir.file("log")));
    ageoff::Line line;
    ageoff::readLine(log, line);
    ASSERT_TRUE(log.mapped.isMapped()) << "the first block of a long log is mapped";
    ASSERT_EQ(::truncate(dir.file("log").c_str(), static_cast<off_t>(cutTo)), 0);
    std::size_t lines = 1;
    while (!log.endFlag) {
      ageoff::readLine(log, line);
      ++lines;
    }
    EXPECT_TRUE(log.readFailed) << "cut to " << cutTo << " after " << lines << " lines";
    EXPECT_EQ(log.readSystemError, 0) << cutTo;
    EXPECT_LE(lines, kMapped / 40 + 2) << "nothing is read past the mapped block: " << cutTo;
  }
}

// A predicate for the runs: lines that do not begin with "X".
bool doesNotBeginWithX(std::span<const unsigned char> line) {
  return line[0] != 'X';
}

// What copyOrdinaryLines followed by single lines writes: the whole log, run by run, with
// every line that begins with "X" written alone.
std::string copiedInRuns(const std::string& path, std::size_t& runs) {
  ageoff::LogReader log;
  EXPECT_TRUE(ageoff::openLog(log, path));
  testsupport::TempDir out;
  platform::File file;
  EXPECT_TRUE(file.open(out.file("copy"), platform::OpenMode::CreateTruncate));
  platform::BufferedWriter writer(file, 4096);
  ageoff::LineSink sink{&writer};
  ageoff::Line spare;
  runs = 0;
  do {
    ageoff::copyOrdinaryLines(log, sink, doesNotBeginWithX);
    ageoff::writeBytes(sink, ageoff::readLineView(log, spare));
    ++runs;
  } while (!log.endFlag);
  EXPECT_TRUE(writer.flush());
  EXPECT_TRUE(file.close());
  return testsupport::readFile(out.file("copy"));
}

TEST(AgeoffLineRuns, WriteTheBytesOfTheLinesTheyCover) {
  for (std::size_t offset : {std::size_t{0}, kBlock - 20, kBlock - 1, kBlock}) {
    std::string content =
        filler(offset) + "X marks\r\nplain\r\n" + kLong + "\r\nX\r\n" + filler(kBlock) + "X last";
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("log"), content);
    std::size_t runs = 0;
    EXPECT_EQ(copiedInRuns(dir.file("log"), runs), content) << offset;
    // Three lines begin with X; the block ends and the long line may end runs too, but most
    // lines go in runs.
    EXPECT_LT(runs, 12u) << offset;
  }
}

TEST(AgeoffLineRuns, StopAtTheFirstLineTheyDoNotCover) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("log"), "a\r\nb\r\nXc\r\nd\r\n");
  ageoff::LogReader log;
  ASSERT_TRUE(ageoff::openLog(log, dir.file("log")));
  ageoff::Line spare;
  EXPECT_EQ(textOf(ageoff::readLineView(log, spare)), "a\r\n");
  EXPECT_TRUE(ageoff::skipLines(log, doesNotBeginWithX));
  EXPECT_EQ(textOf(ageoff::readLineView(log, spare)), "Xc\r\n");
  EXPECT_FALSE(ageoff::skipLines(log, [](std::span<const unsigned char>) { return false; }));
  EXPECT_TRUE(ageoff::skipLines(log, doesNotBeginWithX));
  EXPECT_EQ(textOf(ageoff::readLineView(log, spare)), "");
  EXPECT_TRUE(log.endFlag);
}

// Every column of a line replaced by a byte of each class: the fast tests agree with the
// templates on each.
std::vector<std::string> mutationsOf(const std::string& line) {
  const std::string kBytes = std::string(" 0A9Z[]/:>a\x82\x1a\r\n", 15) + std::string(1, '\0');
  std::vector<std::string> lines = {line, line.substr(0, line.size() - 3)};
  for (std::size_t column = 0; column < line.size(); ++column) {
    for (char byte : kBytes) {
      std::string mutated = line;
      mutated[column] = byte;
      lines.push_back(mutated);
    }
  }
  return lines;
}

std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(AgeoffFastHeaderTests, AgreeWithTheTemplatesColumnByColumn) {
  for (const std::string& line : mutationsOf(ageoff_test::hHeader(123, "24/02/29"))) {
    EXPECT_EQ(ageoff::isHHeader(bytesOf(line)),
              ageoff::matchTemplate(bytesOf(line), ageoff::kHHeader))
        << line;
  }
  std::string dateLine = ageoff_test::plainDateLine("01", "24/02/29");
  for (const std::string& line : mutationsOf(dateLine)) {
    EXPECT_EQ(ageoff::isPlainDateLine(bytesOf(line)),
              ageoff::matchTemplate(bytesOf(line), "PPPPPPPDC/DC/DC DC:CC"))
        << line;
  }
  for (const std::string& header :
       {ageoff_test::mDated(7, "24/02/29"), ageoff_test::mForwarded(7, "24/02/29"),
        ageoff_test::mShort(7), ageoff_test::mMonthDay(7, "02/29")}) {
    for (const std::string& line : mutationsOf(header)) {
      std::span<const unsigned char> bytes = bytesOf(line);
      bool dated = ageoff::matchTemplate(bytes, ageoff::kMHeaderDated) ||
                   ageoff::matchTemplate(bytes, ageoff::kMHeaderForwarded);
      bool undated = ageoff::matchTemplate(bytes, ageoff::kMHeaderShort) ||
                     ageoff::matchTemplate(bytes, ageoff::kMHeaderMonthDay);
      ageoff::MHeader expected = dated     ? ageoff::MHeader::dated
                                 : undated ? ageoff::MHeader::undated
                                           : ageoff::MHeader::none;
      EXPECT_EQ(ageoff::classifyMHeader(bytes), expected) << line;
    }
  }
}

// The survey and the counting pass, each in a reading of its own, against the one reading.
void expectOneReadingAgrees(const std::string& content, ageoff::Layout layout,
                            std::int64_t threshold, const std::string& where) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), content);
  ageoff::RunSettings settings;
  settings.layout = layout;
  settings.threshold = threshold;

  ageoff::LogReader surveyed;
  ASSERT_TRUE(ageoff::openLog(surveyed, dir.file("MES00.LOG")));
  ageoff::LayoutSurvey survey = ageoff::surveyLog(surveyed, layout);
  ageoff::LogReader counted;
  ASSERT_TRUE(ageoff::openLog(counted, dir.file("MES00.LOG")));
  ageoff::PassageState passages;
  passages.dryRun = true;
  passages.archiveDirectory = dir.path() + "/";
  ageoff::MessageCount count = ageoff::countMessages(counted, settings, passages);

  ageoff::LogReader once;
  ASSERT_TRUE(ageoff::openLog(once, dir.file("MES00.LOG")));
  ageoff::SurveyedCount both = ageoff::surveyAndCount(once, settings);
  EXPECT_TRUE(once.endFlag) << where;
  EXPECT_EQ(both.count.messages, count.messages) << where;
  EXPECT_EQ(both.count.oldRun, count.oldRun) << where;
  EXPECT_EQ(both.survey.starts, survey.starts) << where;
  EXPECT_EQ(both.survey.dropped, survey.dropped) << where;
  EXPECT_EQ(both.survey.plainStartsWithDate, survey.plainStartsWithDate) << where;
  EXPECT_EQ(both.survey.plainEnded, survey.plainEnded) << where;
  EXPECT_EQ(both.survey.looseTerminators, survey.looseTerminators) << where;
  EXPECT_EQ(both.survey.hasText, survey.hasText) << where;
  ageoff::LayoutVerdict verdict = ageoff::judgeLayout(survey);
  EXPECT_EQ(ageoff::judgeLayout(both.survey), verdict) << where;
  EXPECT_EQ(ageoff::layoutRefusalText(both.survey, verdict, "L"),
            ageoff::layoutRefusalText(survey, verdict, "L"))
      << where;
  bool holdsEscape = content.find('\x1b') != std::string::npos;
  EXPECT_EQ(both.mayHoldPassages, layout == ageoff::Layout::plain && holdsEscape) << where;
}

const ageoff::Layout kLayouts[] = {ageoff::Layout::plain, ageoff::Layout::h, ageoff::Layout::m};

TEST(AgeoffOneReading, AgreesOnSmallLogsOfEveryShape) {
  using namespace ageoff_test;
  const std::string d1 = "24/01/10";
  const std::string d2 = "24/03/10";
  const std::vector<std::string> logs = {
      "",
      "\r\n\r\n",
      plainMessage("101", d1) + plainMessage("102", d2) + plainMessage("103", d1),
      plainMessage("101", d1) + "\x81\x84\r\n" + plainStart("102") + plainDateLine("01", d2) +
          "body\r\n" + kTerminator + plainStart("103"),
      plainStart("101") + plainDateLine("01", d1),
      plainStart("101") + " 01    24/01/1",
      plainMessage("101", d1, "\x1b&6Asaved\x1b&6@\r\n") + plainMessage("102", d2),
      "banner\r\n" + hMessage(1, d1) + "HP>\r\n" + kNotice + hMessage(2, d2) + "HP>",
      hMessage(1, d1) + hMessage(2, d1) + hMessage(3, d2) + hHeader(4, d1),
      hMessage(1, d1) + "HP>READ NEW\r\nHP>\r\n" + hMessage(2, d2) + hHeader(3, d1) + "\r\n",
      mMessage(mDated(1, d1), 1) + mMessage(mShort(2), 2) + mMessage(mDated(3, d2), 3) +
          mMessage(mMonthDay(4, "03/10"), 4) + mMessage(mForwarded(5, d1), 5),
      mMessage(mDated(1, d1), 1) + "MAIL>\r\n" + mDated(2, d2),
      compactMessage(101, d1) + compactMessage(102, d2) + plainMessage("103", d1),
      hMessage(1, d1) + plainMessage("101", d1) + mMessage(mDated(3, d2), 3),
      std::string(3000, 'x') + "\r\n" + hMessage(1, d1) + std::string(4100, '1') + "\r\n",
      // A plain date line that begins like body text, after a line that begins with a digit.
      hMessage(1, d1) + "1 x\r\nDate:  24/01/10 10:00\r\n" + hMessage(2, d2) + "9\r\n" +
          plainDateLine("01", d1) + hMessage(3, d1),
      hMessage(1, d1) + hHeader(2, d1) + hHeader(3, d2) + hHeader(4, d1) + "HP>\r\n",
      "\r\n" + hHeader(1, d1) + "\x81\x84\r\n" + hHeader(2, d1) + std::string(2049, 'w') +
          hHeader(3, d1),
      // H headers and date lines where a 1 MiB block ends.
      hMessage(1, d1) + filler(kBlock - 60) + hMessage(2, d1) + hMessage(3, d2),
      hMessage(1, d1) + filler(kBlock - 100) + "7\r\n" + plainDateLine("01", d1) + hMessage(2, d2),
      hMessage(1, d1) + filler(kBlock - 70) + hHeader(2, d1) + hHeader(3, d1) + hHeader(4, d2),
  };
  std::int64_t threshold = dayNumberOf(24, 2, 1);
  for (std::size_t i = 0; i < logs.size(); ++i) {
    for (ageoff::Layout layout : kLayouts)
      expectOneReadingAgrees(
          logs[i], layout, threshold,
          "log " + std::to_string(i) + " layout " + std::to_string(static_cast<int>(layout)));
  }
}

TEST(AgeoffOneReading, AgreesOnGeneratedLogsOfEveryLayoutAndLineEnd) {
  struct Generated {
    const char* layout;
    std::vector<std::string> options;
  };
  const std::vector<Generated> kinds = {
      {"plain", {"--passage-every", "5", "--plain-form2-every", "3"}},
      {"plain", {"--no-terminators"}},
      {"h", {"--closing-prompt"}},
      {"m", {"--no-year-every", "4", "--mark-every", "3"}},
      {"compact", {}},
  };
  std::int64_t threshold = ageoff_test::todayNumber() - 30;
  for (const Generated& kind : kinds) {
    for (const char* eol : {"crlf", "lf", "cr"}) {
      testsupport::TempDir dir;
      std::vector<std::string> args = {"--layout",
                                       kind.layout,
                                       "--count",
                                       "300",
                                       "--markers",
                                       "--banner",
                                       "--eol",
                                       eol,
                                       "--long-line-every",
                                       "7",
                                       "--long-line-bytes",
                                       "2600",
                                       "--out",
                                       dir.file("gen.LOG")};
      args.insert(args.end(), kind.options.begin(), kind.options.end());
      auto generated = testsupport::runProgram(testsupport::programPath("loggen"), args);
      ASSERT_EQ(generated.status, 0) << generated.err;
      std::string content = testsupport::readFile(dir.file("gen.LOG"));
      for (ageoff::Layout layout : kLayouts)
        expectOneReadingAgrees(content, layout, threshold,
                               std::string(kind.layout) + " " + eol + " as " +
                                   std::to_string(static_cast<int>(layout)));
    }
  }
}

}  // namespace
