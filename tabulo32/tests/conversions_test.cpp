// Types a, d, i and p run through the host program.
#include <gtest/gtest.h>

#include "log_fixture.h"
#include "tabulo32/line_reader.h"

namespace {

using namespace tabulo32test;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The tests run small logs through the four conversions and compare the output byte for byte. Type
// a puts this terminator line before each header that a date line follows and once at the end, and
// type d turns such lines into empty ones. Type i starts a reply from the message at the byte
// offset of -F, and type p scrambles with a keystream that restores the text when run again from
// the same seed. The quote character and the keystream outlast a call, so tests of them pass
// several commands to one runTabulo.
const std::string kTerminator = " \b\r\n";
// さん
const std::string kHonorific = "\x82\xb3\x82\xf1";

struct Converted {
  int status;
  std::string output;
  std::string err;
};

// Makes a single call in a directory of its own, so no setting of an earlier conversion can reach
// it. The output is read before the directory goes out of scope.
Converted convert(const std::string& input, const std::string& options) {
  TempDir dir;
  writeFile(dir.file("IN"), input);
  auto result = runTabulo({options + " -I" + dir.file("IN") + " -O" + dir.file("OUT")});
  return {result.status, readFile(dir.file("OUT")), result.err};
}

// Holds one message of each digit layout, both with a date line, after a banner that keeps the
// first header away from offset 0.
std::string plainLog() {
  return "banner\r\n" + threeDigitHeader("001", "N", "S") + "\r\n" + dateLine() + "\r\nbody\r\n" +
         fiveDigitHeader("00002", "T") + "\r\n" + dateLine() + "\r\nmore\r\n";
}

TEST(Tabulo32InsertTerminators, PrecedesEachMessageAndEndsTheFile) {
  auto run = convert(plainLog(), "-ta");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "banner\r\n" + kTerminator + threeDigitHeader("001", "N", "S") + "\r\n" +
                            dateLine() + "\r\nbody\r\n" + kTerminator +
                            fiveDigitHeader("00002", "T") + "\r\n" + dateLine() + "\r\nmore\r\n" +
                            kTerminator);
}

TEST(Tabulo32InsertTerminators, NeedsTheDateLineAndCopiesLongLinesWhole) {
  // The second header is read as the line after the first one, which is no date line; it is
  // never tested as a header itself, so no terminator goes before it.
  std::string longLine(5000, 'q');
  // The third header is the last line, with no date line after it, so it gets no terminator either
  // and only the closing one is added. The 5000 bytes are more than one piece of a line holds; the
  // copy must join the pieces without a line end between them.
  std::string log = threeDigitHeader("001", "N", "S") + "\r\n" + threeDigitHeader("002", "N", "S") +
                    "\r\n" + dateLine() + "\r\n" + longLine + "\r\n" +
                    threeDigitHeader("003", "N", "S") + "\r\n";
  auto run = convert(log, "-ta");
  EXPECT_EQ(run.output, log + kTerminator);
}

// The header stays whole while the line after it is read, wherever the end of a read block
// falls in the two; the log runs on for a whole block so that the next read overwrites the
// one before.
TEST(Tabulo32InsertTerminators, KeepsTheHeaderWholeAcrossTheBlockEnd) {
  const std::string header = threeDigitHeader("001", "N", "S") + "\r\n";
  for (std::size_t start = tabulo32::kBlockSize - 70; start <= tabulo32::kBlockSize; ++start) {
    // The filler and its CR LF take exactly start bytes, so the header begins at start. The last
    // run puts it at the first byte of the second block.
    std::string before = std::string(start - 2, 'x') + "\r\n";
    std::string after =
        dateLine() + "\r\nbody\r\n" + std::string(tabulo32::kBlockSize, 'z') + "\r\n";
    auto run = convert(before + header + after, "-ta");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, before + kTerminator + header + after + kTerminator)
        << "header at " << start;
  }
}

// The closing terminator does not depend on any line having been read.
TEST(Tabulo32InsertTerminators, WithoutInputWritesOneTerminator) {
  TempDir dir;
  auto result = runTabulo({"-ta -I" + dir.file("none") + " -O" + dir.file("OUT")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("OUT")), kTerminator);
}

TEST(Tabulo32RemoveTerminators, UndoesInsertionWithAnEmptyLineBeforeEachMessage) {
  TempDir dir;
  writeFile(dir.file("LOG"), plainLog());
  // The second command reads the file that the first one wrote. The result is not the original
  // log: every terminator, the closing one included, leaves an empty line behind.
  auto result = runTabulo({"-ta -I" + dir.file("LOG") + " -O" + dir.file("A"),
                           "-td -I" + dir.file("A") + " -O" + dir.file("D")});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("D")), "banner\r\n\r\n" + threeDigitHeader("001", "N", "S") + "\r\n" +
                                         dateLine() + "\r\nbody\r\n\r\n" +
                                         fiveDigitHeader("00002", "T") + "\r\n" + dateLine() +
                                         "\r\nmore\r\n\r\n");
}

TEST(Tabulo32RemoveTerminators, KeepsOnlyADigitLineAfterATerminator) {
  // Each terminator becomes an empty line and the line after it is kept only if it begins with a
  // digit: "HP>" goes, "123/004 header" stays. Of two terminators in a row the second is itself
  // the line after a terminator, so it is dropped and "after two" is copied as an ordinary line. "
  // \bx" only begins like a terminator and is kept.
  std::string log = "text\r\n" + kTerminator + "HP>\r\n" + kTerminator + "123/004 header\r\n" +
                    kTerminator + kTerminator + "after two\r\n" + " \bx\r\n";
  auto run = convert(log, "-td");
  EXPECT_EQ(run.output, "text\r\n\r\n\r\n123/004 header\r\n\r\nafter two\r\n \bx\r\n");
}

TEST(Tabulo32ReplyTemplate, GreetsTheWriterOfAThreeDigitMessageAndQuotesItsBody) {
  LogBuilder log;
  log.add("banner");
  auto at = log.add(threeDigitHeader("012", "Taro Yamada", "Subject"));
  log.add(dateLine());
  log.add("line after the date line");
  log.add("first body line");
  log.add("second");
  // add returned the byte offset of the header, which is what -F takes. The date line and the line
  // after it are left out of the quote.
  auto run = convert(log.bytes, "-ti -F" + std::to_string(at));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "#012 Taro Yamada " + kHonorific + "\r\n\r\n|first body line\r\n|second\r\n");
}

TEST(Tabulo32ReplyTemplate, FiveDigitAndHLayoutHeaders) {
  LogBuilder five;
  // The text after the run of spaces does not reach the greeting.
  five.add(fiveDigitHeader("00105", "Hanako Suzuki    extra"));
  five.add(dateLine());
  five.add("dropped");
  five.add("quoted");
  EXPECT_EQ(convert(five.bytes, "-ti -F0").output,
            "#00105 Hanako Suzuki " + kHonorific + "\r\n\r\n|quoted\r\n");

  // This layout has no date line, so quoting starts right after the header. The subject takes the
  // place of a name, no honorific follows, and the second line holds one space instead of being
  // empty.
  LogBuilder h;
  h.add("HP>READ NEW");
  auto at = h.add(hHeader("012", "Subject"));
  h.add("body one");
  h.add("body two");
  EXPECT_EQ(convert(h.bytes, "-ti -F" + std::to_string(at)).output,
            "#012 Subject\r\n \r\n|body one\r\n|body two\r\n");
}

TEST(Tabulo32ReplyTemplate, QuoteCharacterFromTheTypeOption) {
  std::string log = hHeader("001", "S") + "\r\nbody\r\n";
  struct Case {
    std::string options;
    std::string quoted;
  };
  // The digits are a decimal character code: 62 is ">" and 35 is "#". Only the low eight bits
  // count, so 318 - 256 = 62 gives ">" again. Zero, or text that is no number, quotes with no
  // character at all.
  for (const Case& c :
       {Case{"-Ti62", ">body\r\n"}, Case{"-ti35", "#body\r\n"}, Case{"-Ti318", ">body\r\n"},
        Case{"-Ti0", "body\r\n"}, Case{"-Tix", "body\r\n"}}) {
    EXPECT_EQ(convert(log, c.options + " -F0").output, "#001 S\r\n \r\n" + c.quoted) << c.options;
  }
  // -Ti alone keeps the quote character of an earlier call.
  TempDir dir;
  writeFile(dir.file("IN"), log);
  auto result = runTabulo(
      {"-Ti35 -O" + dir.file("X"), "-Ti -F0 -I" + dir.file("IN") + " -O" + dir.file("OUT")});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("OUT")), "#001 S\r\n \r\n#body\r\n");
}

TEST(Tabulo32ReplyTemplate, OtherLinesAndOffsetsBeyondTheEnd) {
  std::string log = "no header\r\nquoted\r\n";
  // The line at the offset is used up even when it is no header: it gives no greeting and is not
  // quoted. The log has 19 bytes, so 1000 lies past its end; that and a negative offset give an
  // empty output.
  EXPECT_EQ(convert(log, "-ti -F0").output, "|quoted\r\n");
  EXPECT_EQ(convert(log, "-ti -F1000").output, "");
  EXPECT_EQ(convert(log, "-ti -F-5").output, "");
  TempDir dir;
  auto result = runTabulo({"-ti -F0 -I" + dir.file("none") + " -O" + dir.file("OUT")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("OUT")), "");
}

TEST(Tabulo32Scramble, SameSeedRestoresOtherSeedDoesNot) {
  TempDir dir;
  // The explicit length keeps the NUL in the string. These bytes and the LF before CR would show
  // any handling of the data as text.
  std::string original = plainLog() + std::string("\0\x1a\xff\n\r", 5);
  writeFile(dir.file("IN"), original);
  // Only the first command names type p; the others keep it. Each -U starts the keystream anew,
  // without which the second call would go on from where the first stopped and restore nothing.
  auto run = runTabulo({"-tp -U12345 -I" + dir.file("IN") + " -O" + dir.file("S"),
                        "-U12345 -I" + dir.file("S") + " -O" + dir.file("R"),
                        "-U54321 -I" + dir.file("S") + " -O" + dir.file("W")});
  ASSERT_EQ(run.status, 0);
  std::string scrambled = readFile(dir.file("S"));
  EXPECT_EQ(scrambled.size(), original.size());
  EXPECT_NE(scrambled, original);
  EXPECT_EQ(readFile(dir.file("R")), original);
  EXPECT_NE(readFile(dir.file("W")), original);
}

TEST(Tabulo32Scramble, KeystreamIsTheStandardExampleRandAndCarriesOverBetweenCalls) {
  // The example rand of the C standard gives 16838, 5758, 10113, 17515, 31051, 5627 from seed
  // 1 and 19564, 9806, 10868 from seed 7; each key byte is a value's low eight bits.
  TempDir dir;
  // Zero bytes come out as the key bytes themselves: 16838 is 0x41C6, so the first byte of A is
  // 0xC6. B goes on with the fourth value, 17515 or 0x446B, and C starts over from seed 7.
  writeFile(dir.file("Z"), std::string(3, '\0'));
  auto run = runTabulo({"-tp -I" + dir.file("Z") + " -O" + dir.file("A"),
                        "-I" + dir.file("Z") + " -O" + dir.file("B"),
                        "-U7 -I" + dir.file("Z") + " -O" + dir.file("C")});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("A")), "\xc6\x7e\x81");
  EXPECT_EQ(readFile(dir.file("B")), "\x6b\x4b\xfb");
  EXPECT_EQ(readFile(dir.file("C")), "\x6c\x4e\x74");
}

TEST(Tabulo32Scramble, WithoutInputWritesAnEmptyFileAndKeepsTheKeystream) {
  TempDir dir;
  writeFile(dir.file("Z"), std::string(1, '\0'));
  // Had the call without input used up a key byte, the zero byte of the next call would give 0x7E,
  // the second key byte, instead of 0xC6.
  auto run = runTabulo({"-tp -I" + dir.file("none") + " -O" + dir.file("E"),
                        "-I" + dir.file("Z") + " -O" + dir.file("A")});
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(testsupport::fileExists(dir.file("E")));
  EXPECT_EQ(readFile(dir.file("E")), "");
  EXPECT_EQ(readFile(dir.file("A")), "\xc6");
}

}  // namespace
