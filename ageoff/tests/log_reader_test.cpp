// Lines in 2049-byte pieces, the end flag, raw bytes, and the copiers on small logs.
#include "ageoff/log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ageoff/message_copy.h"
#include "fixtures.h"
#include "support/program_runner.h"

namespace {

// Writes small logs to a temporary directory and checks them at two levels: the pieces and end
// flag that readLine hands back, and what the message copiers write from them. readAll drives the
// reader alone, while copyOnce runs a copier with a current line, a reader and a sink. The current
// line is passed from call to call, so what a copier leaves in it counts as part of its result. A
// log has to be opened before either level can be used. Bytes are compared by length, so a NUL
// inside a line does not cut it short.
std::string text(const ageoff::Line& line) {
  return {reinterpret_cast<const char*>(line.bytes.data()), line.length};
}

struct ReadStep {
  std::string line;
  bool endFlag;
};

// The number of reads is given instead of stopping at the end flag, so a test can also look at
// reads past the end. One Line serves all reads, which would show bytes left over from an earlier
// one.
std::vector<ReadStep> readAll(const std::string& content, std::size_t reads) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("log"), content);
  ageoff::LogReader log;
  EXPECT_TRUE(ageoff::openLog(log, dir.file("log")));
  std::vector<ReadStep> steps;
  ageoff::Line line;
  for (std::size_t i = 0; i < reads; ++i) {
    ageoff::readLine(log, line);
    // The flag belongs to the reader and the next read may change it, so it is copied together
    // with its line.
    steps.push_back({text(line), log.endFlag});
  }
  return steps;
}

TEST(AgeoffReadLine, EndFlagRisesOnlyWhenAReadRunsOut) {
  auto steps = readAll("a\r\nb\r\n", 4);
  EXPECT_EQ(steps[0].line, "a\r\n");
  EXPECT_FALSE(steps[0].endFlag);
  EXPECT_EQ(steps[1].line, "b\r\n");
  EXPECT_FALSE(steps[1].endFlag);
  // The second read stopped at its line feed and did not notice the end. Only this read, which
  // finds no byte, raises the flag.
  EXPECT_EQ(steps[2].line, "");
  EXPECT_TRUE(steps[2].endFlag);
  EXPECT_EQ(steps[3].line, "");
  EXPECT_TRUE(steps[3].endFlag);
}

TEST(AgeoffReadLine, PartialLastLineRaisesTheFlag) {
  auto steps = readAll("a\nHP>", 2);
  EXPECT_EQ(steps[0].line, "a\n");
  EXPECT_FALSE(steps[0].endFlag);
  EXPECT_EQ(steps[1].line, "HP>");
  EXPECT_TRUE(steps[1].endFlag);
}

TEST(AgeoffReadLine, SplitsAtLineFeedKeepingCrAndBytesAsTheyAre) {
  // The length 7 is needed because a NUL sits in the middle: x, CR, CR, y, NUL, z, 0x1A. Without
  // it the string would end after y.
  std::string raw = std::string("x\r\ry\0z\x1a", 7) + "\n\n\x82\xa0\r";
  auto steps = readAll(raw, 3);
  EXPECT_EQ(steps[0].line, std::string("x\r\ry\0z\x1a\n", 8));
  EXPECT_EQ(steps[1].line, "\n");
  EXPECT_EQ(steps[2].line, "\x82\xa0\r");
  EXPECT_TRUE(steps[2].endFlag);
}

TEST(AgeoffReadLine, LongLinesArriveIn2049BytePieces) {
  std::string longLine(5000, 'q');
  auto steps = readAll(longLine + "\r\n" + std::string(2049, 'r') + "\n", 6);
  EXPECT_EQ(steps[0].line, std::string(2049, 'q'));
  EXPECT_EQ(steps[1].line, std::string(2049, 'q'));
  // 5000 - 2 * 2049 = 902, so the third piece has room for the rest of the line and its CR LF.
  EXPECT_EQ(steps[2].line, std::string(902, 'q') + "\r\n");
  // The 2049 bytes fill a piece exactly, which leaves the line feed to arrive alone as the next
  // one.
  EXPECT_EQ(steps[3].line, std::string(2049, 'r'));
  EXPECT_FALSE(steps[3].endFlag);
  EXPECT_EQ(steps[4].line, "\n");
  EXPECT_FALSE(steps[4].endFlag);
  EXPECT_TRUE(steps[5].endFlag);
}

TEST(AgeoffReadLine, AFullPieceAtTheEndLeavesTheFlagClear) {
  // The first read is full before it has to look past the last byte, so it cannot know that the
  // log ends there. The second read finds out.
  auto steps = readAll(std::string(2049, 's'), 2);
  EXPECT_EQ(steps[0].line.size(), 2049u);
  EXPECT_FALSE(steps[0].endFlag);
  EXPECT_EQ(steps[1].line, "");
  EXPECT_TRUE(steps[1].endFlag);
}

// Runs one copier over content from an empty current line and returns what it wrote and the
// current line it left.
struct CopyResult {
  std::string written;
  std::string current;
  std::string key;
};

// The copier is called with the line, the log and the sink, and must return true each time.
// Repeated calls share all three, so each goes on where the last one stopped.
template <typename Copier>
CopyResult copyOnce(const std::string& content, Copier copier, int times = 1) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("log"), content);
  ageoff::LogReader log;
  EXPECT_TRUE(ageoff::openLog(log, dir.file("log")));
  platform::File outFile;
  EXPECT_TRUE(outFile.open(dir.file("out"), platform::OpenMode::CreateTruncate));
  ageoff::Line line;
  line.clear();
  {
    platform::BufferedWriter writer(outFile);
    ageoff::LineSink out{&writer};
    for (int i = 0; i < times; ++i) EXPECT_TRUE(copier(line, log, out));
    // The flush comes before the count is compared and the file is read back, as bytes may still
    // be waiting in the writer.
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(out.bytes, writer.written());
  }
  outFile.close();
  return {testsupport::readFile(dir.file("out")), text(line),
          std::string(reinterpret_cast<const char*>(log.key.bytes.data()), log.key.length)};
}

TEST(AgeoffNextPlainStart, TakesThreeBytesBeforeASlashOrElseFive) {
  auto run = [](const std::string& content) {
    // nextPlainStart writes nothing and takes no sink, so this wrapper gives it the form of a
    // copier. The sink has not failed, which satisfies the check in copyOnce.
    return copyOnce(content, [](ageoff::Line& line, ageoff::LogReader& log, ageoff::LineSink& out) {
      ageoff::nextPlainStart(line, log);
      return !out.failed();
    });
  };
  EXPECT_EQ(run("junk\r\n123/abc\r\n").key, "123");
  EXPECT_EQ(run("12345/abc\r\n").key, "12345");
  // The line has fewer than five bytes, so the key is the whole line with its CR LF.
  EXPECT_EQ(run("1\r\n").key, "1\r\n");
  EXPECT_EQ(run("123/abc\r\n").current, "123/abc\r\n");
}

TEST(AgeoffCopyPlainMessage, SkipsLinesBeforeTheStartAndTurnsTheTerminatorIntoABlankLine) {
  std::string message = ageoff_test::plainMessage("123", "98/12/01");
  auto result = copyOnce("prompt\r\n\r\n" + message + "between\r\n", ageoff::copyPlainMessage);
  EXPECT_EQ(result.written, ageoff_test::plainArchived(message));
  // The terminator itself is still the current line: the copy stops there and "between" is not
  // taken up.
  EXPECT_EQ(result.current, ageoff_test::kTerminator);
}

TEST(AgeoffCopyPlainMessage, ALastLineWithoutLineEndGoesWithItsMessage) {
  auto result = copyOnce("123/x\r\nbody\r\ntail", ageoff::copyPlainMessage);
  // "tail" is completed with a CR LF, and the blank line that ends an archived message follows. In
  // the next two cases a final 0x1A is dropped, whether it stands alone or after text.
  EXPECT_EQ(result.written, "123/x\r\nbody\r\ntail\r\n\r\n");
  EXPECT_EQ(copyOnce("123/x\r\nbody\r\n\x1a", ageoff::copyPlainMessage).written,
            "123/x\r\nbody\r\n\r\n");
  EXPECT_EQ(copyOnce("123/x\r\nbody\r\ntail\x1a", ageoff::copyPlainMessage).written,
            "123/x\r\nbody\r\ntail\r\n\r\n");
}

TEST(AgeoffCopyHMessage, APartialLastLineStaysTheCurrentLine) {
  std::string message = ageoff_test::hMessage(1, "98/12/01");
  auto result = copyOnce(message + "tail", ageoff::copyHMessage);
  EXPECT_EQ(result.written, message);
  // Unlike a plain message, an H message does not take the unfinished line: "tail" is not written,
  // only kept as the current line.
  EXPECT_EQ(result.current, "tail");
}

TEST(AgeoffCopyMMessage, RunsToTheNextHeaderOfAnyForm) {
  std::string first = ageoff_test::mMessage(ageoff_test::mDated(1, "98/12/01"), 1);
  std::string second = ageoff_test::mShort(2);
  auto result = copyOnce("MAIL>\r\n" + first + second + "x\r\n", ageoff::copyMMessage);
  EXPECT_EQ(result.written, first);
  // The dated header of the first message is followed by a short one, and that ends the copy too.
  // It stays current, so a further call could begin with it.
  EXPECT_EQ(result.current, second);
}

TEST(AgeoffCopyHMessage, LeavesTheNextHeaderInTheCurrentLine) {
  std::string first = ageoff_test::hMessage(1, "98/12/01");
  std::string second = ageoff_test::hHeader(2, "98/12/02");
  auto result = copyOnce("banner\r\n" + first + "HP>READ NEW\r\n" + second, ageoff::copyHMessage);
  // The "HP>" line between the two messages appears neither in the output nor as the current line,
  // so it is dropped.
  EXPECT_EQ(result.written, first);
  EXPECT_EQ(result.current, second);
}

// A copier tells of a failed write at its end: into a writer whose writes fail, each returns
// false (and true into one that works, as copyOnce checks).
TEST(AgeoffCopiers, ReturnFalseWhenAWriteFailed) {
  struct Case {
    std::string content;
    bool (*copier)(ageoff::Line&, ageoff::LogReader&, ageoff::LineSink&);
  };
  const Case cases[] = {
      {ageoff_test::plainMessage("123", "98/12/01"), ageoff::copyPlainMessage},
      {ageoff_test::hMessage(1, "98/12/01"), ageoff::copyHMessage},
      {ageoff_test::mMessage(ageoff_test::mDated(1, "98/12/01"), 1), ageoff::copyMMessage},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("log"), c.content);
    ageoff::LogReader log;
    ASSERT_TRUE(ageoff::openLog(log, dir.file("log")));
    platform::File closed;  // never opened: every write fails
    platform::BufferedWriter writer(closed, 4);
    ageoff::LineSink out{&writer};
    ageoff::Line line;
    line.clear();
    // Nothing is flushed here by the test, so the failure has to reach the sink before the copier
    // returns.
    EXPECT_FALSE(c.copier(line, log, out));
    EXPECT_TRUE(out.failed());
  }
}

}  // namespace
