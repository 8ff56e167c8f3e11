// Whole-program tests of threadix: byte-exact thread lists and data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixtures.h"

namespace threadix_test {
namespace {

// Compares the program's thread list and data file byte for byte with expected text. A test gives
// its messages in list order and the lines it expects in output order; the message index ties the
// two together. expectListing makes the header list, runs the program through runThreadix and
// checks both outputs against text built from those lines. Tests of other list layouts, cut text
// and very deep threads call runThreadix directly and check bytes or single lines. The level is
// the one drawn, which stops at 26, so it can be less than a message's real depth.
struct Expected {
  std::string cells;
  std::size_t message;  // index into the messages of the list
  unsigned level;
};

std::string expectedThreadList(const std::vector<Message>& messages,
                               const std::vector<Expected>& lines) {
  // The thread list opens with one instruction line and the data file with one empty line, so a
  // message has the same line number in both.
  std::string text = kInstructionLine;
  for (const Expected& line : lines)
    text += plainThreadLine(line.cells, messages[line.message], line.level) + "\r\n";
  return text;
}

std::string expectedDataFile(const std::vector<Expected>& lines) {
  std::string text = "\r\n";
  for (const Expected& line : lines) text += plainDataLine(line.message, line.level) + "\r\n";
  return text;
}

// before holds the arguments placed ahead of the file names, such as a switch, and after those
// behind them, such as the thread number. The status is checked first and shows both output
// streams when it is wrong.
void expectListing(const std::vector<Message>& messages, const std::vector<Expected>& lines,
                   const std::vector<std::string>& before = {},
                   const std::vector<std::string>& after = {}) {
  ThreadixRun run = runThreadix(plainList(messages), before, after);
  EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.threadList, expectedThreadList(messages, lines));
  EXPECT_EQ(run.dataFile, expectedDataFile(lines));
}

Message msg(std::uint32_t number, std::uint32_t reply = 0, std::string text = "text") {
  Message message;
  message.number = number;
  message.reply = reply;
  message.text = std::move(text);
  return message;
}

// The last cell of a line is a branch, or a last branch if no sibling follows. Each cell before it
// stands for an ancestor: a through line if that ancestor has a later sibling, a blank if not.
const std::string& B = kBranch;
const std::string& E = kLastBranch;
const std::string& T = kThrough;
const std::string& S = kBlank;

TEST(ThreadixListing, OneMessageIsOneLastBranchAtLevelZero) {
  std::vector<Message> messages = {msg(1, 0, "Hello")};
  ThreadixRun run = runThreadix(plainList(messages));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.threadList, kInstructionLine + " " + E + "00001 user             Hello\r\n");
  // The fields are the message's offset, the offset of the next line, the line index and the
  // level. The fixture's list puts its messages 100 apart.
  EXPECT_EQ(run.dataFile, "\r\n00000000 00000100 00000 000\r\n");
}

TEST(ThreadixListing, ThreadStartsAreSiblings) {
  std::vector<Message> messages = {msg(1), msg(2), msg(3)};
  expectListing(messages, {{B, 0, 0}, {B, 1, 0}, {E, 2, 0}});
}

TEST(ThreadixListing, NestedRepliesDrawEveryCellKind) {
  // 1 has the replies 2 and 5, 2 has 4, and 3 leads to 6 and then 7. Message 4 is drawn with two
  // through cells because both 1 and 2 have a later sibling; below 3, the last thread, the cells
  // are blank.
  std::vector<Message> messages = {msg(1),    msg(2, 1), msg(3),   msg(4, 2),
                                   msg(5, 1), msg(6, 3), msg(7, 6)};
  expectListing(messages, {{B, 0, 0},
                           {T + B, 1, 1},
                           {T + T + E, 3, 2},
                           {T + E, 4, 1},
                           {E, 2, 0},
                           {S + E, 5, 1},
                           {S + S + E, 6, 2}});
}

TEST(ThreadixListing, ReplyToAnAbsentMessageStartsAThreadInNumberOrder) {
  // 2 is not in the list, so 3 becomes a thread start between 1 and 5. Message 4 still comes
  // before it, as a reply within the thread of 1.
  std::vector<Message> messages = {msg(1), msg(3, 2), msg(4, 1), msg(5)};
  expectListing(messages, {{B, 0, 0}, {T + E, 2, 1}, {B, 1, 0}, {E, 3, 0}});
}

TEST(ThreadixListing, ParentNumberAboveItsOwnIsNeverAReply) {
  // 5 is present, yet 3 does not go below it: a parent has to have the lower number.
  std::vector<Message> messages = {msg(3, 5), msg(5)};
  expectListing(messages, {{B, 0, 0}, {E, 1, 0}});
}

TEST(ThreadixListing, SortedTableOrdersAShuffledList) {
  // The indexes in the expected lines are list positions, so message 1, third in the list, is
  // index 2. Sorting changes the order of the output, while each data line keeps its message's own
  // offset and line index.
  std::vector<Message> messages = {msg(4, 1), msg(2, 1), msg(1), msg(3, 2)};
  expectListing(messages, {{E, 2, 0}, {S + B, 1, 1}, {S + T + E, 3, 2}, {S + E, 0, 1}});
}

TEST(ThreadixListing, NoSortKeepsListOrderAndRepeatedNumbers) {
  // The reply before its parent starts a thread; the second copy of 1 gets no replies, since
  // the first copy's search found them.
  std::vector<Message> messages = {msg(2, 1, "reply first"), msg(1, 0, "first one"),
                                   msg(1, 0, "second one"), msg(3, 1, "reply")};
  // The letter counts in either case and at any place in the switch.
  for (const char* flag : {"-s", "-S", "-xS"})
    expectListing(messages, {{B, 0, 0}, {B, 1, 0}, {T + E, 3, 1}, {E, 2, 0}}, {flag});
}

TEST(ThreadixListing, NoSortSearchForRepliesStopsAtALowerNumber) {
  // The search for replies to 5 meets 3, a lower number, and ends there. It never reaches 7, which
  // is then listed as a thread of its own.
  std::vector<Message> messages = {msg(5), msg(3), msg(7, 5)};
  expectListing(messages, {{B, 0, 0}, {B, 1, 0}, {E, 2, 0}}, {"-S"});
}

TEST(ThreadixListing, RepeatedNumbersKeepTheRecordTheExchangePassKeeps) {
  // 3, 3, 5, 5: the first 3 and the second 5 stay.
  std::vector<Message> messages = {msg(3, 0, "3a"), msg(3, 0, "3b"), msg(5, 0, "5a"),
                                   msg(5, 0, "5b")};
  expectListing(messages, {{B, 0, 0}, {E, 3, 0}});
  // 5, 3, 5: the first 5 stays.
  std::vector<Message> other = {msg(5, 0, "5a"), msg(3, 0, "3"), msg(5, 0, "5b")};
  expectListing(other, {{B, 1, 0}, {E, 0, 0}});
}

TEST(ThreadixListing, OtherSwitchLettersChangeNothing) {
  std::vector<Message> messages = {msg(2), msg(1)};
  // The list is still sorted, with 1 before 2, and a lone hyphen is taken as a switch and not as
  // the header list.
  expectListing(messages, {{B, 1, 0}, {E, 0, 0}}, {"-x"});
  expectListing(messages, {{B, 1, 0}, {E, 0, 0}}, {"-"});
}

// 1 ─ 2 ─ 4, 1 ─ 5, 3 ─ 6 ─ 7
std::vector<Message> forest() {
  // Message n stands at index n - 1, so the expected lines for this forest use the number less
  // one.
  return {msg(1), msg(2, 1), msg(3), msg(4, 2), msg(5, 1), msg(6, 3), msg(7, 6)};
}

TEST(ThreadixListing, ThreadNumberListsThatMessagesSubtree) {
  // The chosen message becomes level 0 and is drawn as a last branch, although 2 has the sibling 5
  // in the full listing. The second call shows that a leading blank in the number is accepted.
  expectListing(forest(), {{E, 1, 0}, {S + E, 3, 1}}, {}, {"2"});
  expectListing(forest(), {{E, 3, 0}}, {}, {" 4"});
}

TEST(ThreadixListing, ThreadNumberWithMListsTheWholeThread) {
  // From 4 the climb goes through 2 to 1, and the listing then starts at 1. Message 3 and its
  // replies belong to another thread and stay out.
  std::vector<Expected> whole = {{E, 0, 0}, {S + B, 1, 1}, {S + T + E, 3, 2}, {S + E, 4, 1}};
  expectListing(forest(), whole, {"-M"}, {"4"});
  expectListing(forest(), whole, {"-m"}, {"1"});
  expectListing(forest(), whole, {"-SM"}, {"4"});
}

TEST(ThreadixListing, ThreadNumberNotInTheTableListsEverything) {
  std::vector<Expected> all = {{B, 0, 0}, {T + B, 1, 1}, {T + T + E, 3, 2}, {T + E, 4, 1},
                               {E, 2, 0}, {S + E, 5, 1}, {S + S + E, 6, 2}};
  // An absent number, zero, letters and blanks are not errors: the run ends with status 0 and
  // lists the whole table.
  for (const char* number : {"99", "0", "abc", "", "   "})
    expectListing(forest(), all, {}, {number});
  expectListing(forest(), all, {"-M"}, {"99"});
}

TEST(ThreadixListing, ThreadNumberInSlotZeroIsNotClimbed) {
  // Unsorted, the reply 2 sits in slot 0: with M it is listed from itself, not from 1.
  std::vector<Message> messages = {msg(2, 1), msg(3, 2), msg(1)};
  expectListing(messages, {{E, 0, 0}, {S + E, 1, 1}}, {"-SM"}, {"2"});
  // In slot 1 the same reply climbs to its parent.
  std::vector<Message> later = {msg(1), msg(2, 1), msg(3, 2)};
  expectListing(later, {{E, 0, 0}, {S + E, 1, 1}, {S + S + E, 2, 2}}, {"-SM"}, {"2"});
}

TEST(ThreadixListing, ClimbEndsOnACircleOfParents) {
  // Unsorted and reused numbers: 1 replies to 2 and 2 to 1.
  std::vector<Message> messages = {msg(9), msg(1, 2), msg(2, 1)};
  ThreadixRun run = runThreadix(plainList(messages), {"-SM"}, {"2"});
  EXPECT_EQ(run.result.status, 0);
  // The climb from 2 reaches 1, whose parent 2 was visited: the listing starts at 1.
  EXPECT_EQ(run.threadList, expectedThreadList(messages, {{E, 1, 0}, {S + E, 2, 1}}));
}

TEST(ThreadixListing, ReplyChainsDeeperThan26LevelsAreDrawnAtLevel26) {
  std::vector<Message> chain;
  // Message 1 gets the parent 0, which means none, so the same expression serves the whole chain.
  for (std::uint32_t n = 1; n <= 30; ++n) chain.push_back(msg(n, n - 1));
  std::vector<Expected> lines;
  for (std::size_t k = 0; k < 30; ++k) {
    unsigned level = static_cast<unsigned>(std::min<std::size_t>(k, 26));
    std::string cells;
    // Every ancestor in the chain is the last of its siblings, so all these cells are blanks.
    for (unsigned i = 0; i < level; ++i) cells += S;
    // The messages from index 26 on share the drawn level 26 and look like siblings. Indexes 26 to
    // 28 therefore get a branch, and index 29, the last, gets a last branch.
    bool sameLevelFollows = k >= 26 && k + 1 < 30;
    cells += sameLevelFollows ? B : E;
    lines.push_back({cells, k, level});
  }
  expectListing(chain, lines);
}

TEST(ThreadixListing, BelowLevel200DescendantsComeInTableOrder) {
  // A chain of 201 messages; under its last (level 200) the replies 202 and 203, and 204
  // replying to 202. Depth first would give 202, 204, 203; table order gives 202, 203, 204.
  std::vector<Message> messages;
  for (std::uint32_t n = 1; n <= 201; ++n) messages.push_back(msg(n, n - 1));
  messages.push_back(msg(202, 201));
  messages.push_back(msg(203, 201));
  messages.push_back(msg(204, 202));
  ThreadixRun run = runThreadix(plainList(messages));
  ASSERT_EQ(run.result.status, 0);
  std::vector<std::string> data = splitLines(run.dataFile);
  // The 204 messages follow one empty line, so data[n] belongs to the message at index n - 1:
  // data[201] is message 201, at index 200.
  ASSERT_EQ(data.size(), 205u);
  EXPECT_EQ(data[201], plainDataLine(200, 26));
  EXPECT_EQ(data[202], plainDataLine(201, 26));
  // Here the two orders differ: table order puts 203, at index 202, in this place, where depth
  // first would put 204.
  EXPECT_EQ(data[203], plainDataLine(202, 26));
  EXPECT_EQ(data[204], plainDataLine(203, 26));
  std::vector<std::string> list = splitLines(run.threadList);
  std::string deep;
  for (int i = 0; i < 26; ++i) deep += S;
  // 203 and 204 follow at the same drawn level, so 202 gets a branch. Only 204, with nothing after
  // it, gets the last branch.
  EXPECT_EQ(list[202], plainThreadLine(deep + B, messages[201], 26));
  EXPECT_EQ(list[204], plainThreadLine(deep + E, messages[203], 26));
}

TEST(ThreadixListing, BelowLevel200NoDescendantIsLostToAFullSet) {
  // 1100 replies to the level-200 message, then a reply to the last of them: it is found
  // however many descendants came before it.
  std::vector<Message> messages;
  for (std::uint32_t n = 1; n <= 201; ++n) messages.push_back(msg(n, n - 1));
  // The numbers 202 to 1301 are the 1100 replies, and 1302 hangs below the last of them.
  for (std::uint32_t n = 202; n <= 1301; ++n) messages.push_back(msg(n, 201));
  messages.push_back(msg(1302, 1301));
  ThreadixRun run = runThreadix(plainList(messages));
  ASSERT_EQ(run.result.status, 0);
  std::vector<std::string> data = splitLines(run.dataFile);
  // The extra line is the empty one at the start. A smaller count would mean that a message was
  // dropped.
  ASSERT_EQ(data.size(), messages.size() + 1);
  EXPECT_EQ(data.back(), plainDataLine(1301, 26));
}

TEST(ThreadixListing, MarkColumnIsCopied) {
  std::vector<Message> messages = {msg(1), msg(2, 1)};
  messages[1].mark = 'C';
  expectListing(messages, {{E, 0, 0}, {S + E, 1, 1}});
}

// ---- text columns ----

std::string textOfLength(std::size_t bytes) {
  // The letters run from a to z and repeat, so a text that is shifted or lacks a byte differs from
  // the expected one and not merely in length.
  std::string text;
  while (text.size() < bytes) text += static_cast<char>('a' + text.size() % 26);
  return text;
}

TEST(ThreadixText, StopsAtTheStopColumnAndCompletesATwoByteCharacter) {
  // Text column 21; name (16) and a space take 21-37, the text proper begins at 38.
  // Level 0 stops before column 90: "あ" (82 A0) at 89-90 is completed with its second byte.
  Message cut = msg(1, 0, textOfLength(51) + "\x82\xa0\x82\xa2tail");
  // "あい" at 88-91: the stop falls between two characters; nothing is added.
  Message whole = msg(2, 0, textOfLength(50) + "\x82\xa0\x82\xa2tail");
  // Half-width katakana (B1) counts as a lead byte: one before the stop adds the next byte.
  Message kana = msg(3, 0, textOfLength(51) + "\xb1xyz");
  ThreadixRun run = runThreadix(plainList({cut, whole, kana}));
  ASSERT_EQ(run.result.status, 0);
  std::vector<std::string> lines = splitLines(run.threadList);
  ASSERT_EQ(lines.size(), 4u);
  // The name is padded to 16 bytes and followed by one space, which makes 13 blanks after "user".
  std::string head = " " + B + "00001 user             ";
  // The 51 letters fill columns 38 to 88, the lead byte lands on 89, and its second byte is added
  // at 90 although the stop is there.
  EXPECT_EQ(lines[1], head + textOfLength(51) + "\x82\xa0");
  // With 50 letters the first character takes 88 and 89 and is complete, so the next one, starting
  // at 90, is left out.
  EXPECT_EQ(lines[2], " " + B + "00002 user             " + textOfLength(50) + "\x82\xa0");
  EXPECT_EQ(lines[3], " " + E + "00003 user             " + textOfLength(51) + "\xb1x");
}

TEST(ThreadixText, StopColumnMovesLeftTwoBytesALevel) {
  Message top = msg(1, 0, "top");
  Message reply = msg(2, 1, textOfLength(80));
  ThreadixRun run = runThreadix(plainList({top, reply}));
  ASSERT_EQ(run.result.status, 0);
  std::vector<std::string> lines = splitLines(run.threadList);
  // Level 1 stops before column 88: 88 - 38 = 50 bytes of the text proper.
  EXPECT_EQ(lines[2], " " + S + E + "00002 user             " + textOfLength(50));
}

TEST(ThreadixText, LongHeaderLinesGiveTheNextLinesOffset) {
  // A header line of 5000 bytes: the data file still carries the next line's offset.
  std::vector<Message> messages = {msg(1, 0, std::string(5000, 'x')), msg(2)};
  ThreadixRun run = runThreadix(plainList(messages));
  ASSERT_EQ(run.result.status, 0);
  // The offsets are those written in the header lines, 100 apart, and not positions in the list
  // file, so the long line does not change them.
  EXPECT_EQ(run.dataFile, "\r\n" + plainDataLine(0, 0) + "\r\n" + plainDataLine(1, 0) + "\r\n");
  std::vector<std::string> lines = splitLines(run.threadList);
  // At level 0 the text proper runs from column 38 up to column 90, which leaves 52 bytes.
  EXPECT_EQ(lines[1], " " + B + "00001 user             " + std::string(52, 'x'));
}

TEST(ThreadixText, LastHeaderLineWithoutANextLineRunsToTheEnd) {
  // There is no closing line to give the offset that follows message 2, so its second field is
  // filled with nines.
  std::string list = listFirstLine() + plainListLine(0, msg(1)) + plainListLine(100, msg(2));
  ThreadixRun run = runThreadix(list);
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(run.dataFile, "\r\n00000000 00000100 00000 000\r\n00000100 99999999 00001 000\r\n");
}

TEST(ThreadixText, LineEndsOfEveryKindSplitLines) {
  // CR alone and LF alone end lines as CR LF does.
  std::string first = plainListLine(0, msg(1));
  // The last two bytes are the CR LF that plainListLine puts at the end.
  first.replace(first.size() - 2, 2, "\r");
  std::string second = plainListLine(100, msg(2));
  second.replace(second.size() - 2, 2, "\n");
  std::string list = listFirstLine() + first + second + listClosingLine(200);
  ThreadixRun run = runThreadix(list);
  ASSERT_EQ(run.result.status, 0);
  // The line index 00001 of the second message shows that the lone CR ended exactly one line.
  EXPECT_EQ(run.dataFile, "\r\n00000000 00000100 00000 000\r\n00000100 00000200 00001 000\r\n");
}

TEST(ThreadixText, HLayoutListUsesThreeDigitColumns) {
  // The offsets 0, 120 and 250 come back in the data file, where the closing line's 250 ends the
  // second message.
  std::string list = listFirstLine() +
                     hLayoutListLine(0, "101", 0, "01/02 10:00", "ABC01234", "Topic") +
                     hLayoutListLine(120, "102", 101, "01/02 11:00", "DEF05678", "Re: Topic") +
                     listClosingLine(250);
  ThreadixRun run = runThreadix(list);
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(run.threadList, kInstructionLine + " " + E + "101 ABC01234 Topic\r\n" + " " + S + E +
                                "102 DEF05678 Re: Topic\r\n");
  EXPECT_EQ(run.dataFile, "\r\n00000000 00000120 00000 000\r\n00000120 00000250 00001 001\r\n");
}

// Bare lists: mark at 0, number at 1, identifier, a date, the parent, the text.
std::string bare3Line(const std::string& number3, const std::string& parent5,
                      const std::string& text) {
  // The number field is two columns narrower than in bare5Line, so the parent and the text begin
  // two columns earlier, at 26 and 36. The caller has to pad the number to 3 characters and the
  // parent to 5.
  return " " + number3 + " ABC01234 01/02 12:34 " + parent5 + "     " + text + "\r\n";
}

std::string bare5Line(const std::string& number5, const std::string& parent5,
                      const std::string& text) {
  // The number takes columns 1 to 5, the identifier 7 to 14, the date and time 16 to 26 and the
  // parent 28 to 32. The text begins at 38.
  return " " + number5 + " ABC01234 01/02 12:34 " + parent5 + "     " + text + "\r\n";
}

TEST(ThreadixText, Bare3NumbersShowBlanksAsZeros) {
  std::string list =
      "heading\r\n" + bare3Line("  7", "    0", "Seven") + bare3Line(" 12", "    7", "Twelve");
  ThreadixRun run = runThreadix(list);
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(run.threadList, kInstructionLine + " " + E + "007 ABC01234 Seven\r\n" + " " + S + E +
                                "012 ABC01234 Twelve\r\n");
  // Bare lists carry no offsets, so the data file has the number and the identifier in their
  // place. The heading takes the first line, which gives message 7 the index 0.
  EXPECT_EQ(run.dataFile, "\r\n007 ABC01234 00000 000\r\n012 ABC01234 00001 001\r\n");
}

TEST(ThreadixText, Bare5ListsWithAHeaderInTheFirstLine) {
  // A header in the list's very first line carries the line index 8191.
  std::string list = bare5Line("   21", "    0", "First") + bare5Line("   22", "   21", "Next");
  ThreadixRun run = runThreadix(list);
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(run.threadList, kInstructionLine + " " + E + "00021 ABC01234 First\r\n" + " " + S + E +
                                "00022 ABC01234 Next\r\n");
  // Indexes count from 0 at the second line, which is why 22 has 00000 while the line before it
  // has 08191.
  EXPECT_EQ(run.dataFile, "\r\n00021 ABC01234 08191 000\r\n00022 ABC01234 00000 001\r\n");
}

TEST(ThreadixText, BareLineEndingBeforeItsTextColumnShowsNoText) {
  // 33 bytes with CR LF: a header, but its line ends before the text column 38.
  std::string shortLine = "    23 ABC01234 01/02 12:34 021\r\n";
  ASSERT_EQ(shortLine.size(), 33u);
  std::string list =
      bare5Line("   21", "    0", "First") + shortLine + bare5Line("   30", "    0", "Z");
  ThreadixRun run = runThreadix(list);
  ASSERT_EQ(run.result.status, 0);
  std::vector<std::string> lines = splitLines(run.threadList);
  ASSERT_EQ(lines.size(), 4u);
  // 23 is the only reply to 21, and the through cell is there because 30 starts a later thread.
  // The space after the identifier remains even though no text follows.
  EXPECT_EQ(lines[2], " " + T + E + "00023 ABC01234 ");
}

}  // namespace
}  // namespace threadix_test
