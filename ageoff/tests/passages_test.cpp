// Marked passages of plain messages saved to ".NPB" files beside the archive.
#include "ageoff/passages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ageoff/log_reader.h"
#include "fixtures.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

// Runs the ageoff program on logs with marked text and checks which passage files appear beside
// the archive and what they hold. Three tables drive parameterised tests: one for the text and
// name of a passage, one for names that are already taken, and one that calls passageFileName
// directly under both sets of path rules. The remaining tests run the program with their own log
// and archive paths, to cover shared directories, failures and separate places. The tests that run
// the program compare the full set of names in a directory, so a file too many fails like a
// missing one.
const std::string kStart = "\x1b&6A";
// The two markers differ only in their last byte, so a comparison of the first three cannot tell a
// start from an end.
const std::string kEnd = "\x1b&6@";

// The names in a directory as a set, to compare with the names a case expects.
std::set<std::string> filesIn(const std::string& directory) {
  // The set makes the comparison independent of the order in which the directory is listed.
  std::vector<std::string> names = checks::namesIn(directory);
  return {names.begin(), names.end()};
}

// Builds one complete plain message. The terminator follows the body directly, so the body has to
// bring its own line ends. The date 98/12/05 lies after the D98/12/01 that the tests pass, so such
// a message stays in the log.
std::string withBody(const std::string& key, const std::string& body,
                     const std::string& block = "01") {
  return plainStart(key) + plainDateLine(block, "98/12/05") + body + kTerminator;
}

// One log and the passage files it must give. An empty map means that no passage file may appear.
struct PassageCase {
  const char* name;
  std::string log;
  std::map<std::string, std::string> files;  // passage files expected beside the archive
};

// Test output names a row by its description.
void PrintTo(const PassageCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffPassages : public testing::TestWithParam<PassageCase> {};

// The rows show how text is collected. The bytes between the markers are saved as they are, and a
// start marker inside an open block is plain text. A block left open runs on into the next
// message: "one", the first terminator and "two" are saved under the first message's name, while
// the line between the messages and the second message's start and date lines are left out. At the
// end of the log an open block is closed with what it has.
TEST_P(AgeoffPassages, SavesTheMarkedTextAndNothingElse) {
  const PassageCase& c = GetParam();
  testsupport::TempDir dir;
  AgeResult result = runAger(dir, c.log, {"D98/12/01"});
  EXPECT_EQ(result.run.status, 0) << c.name;
  // Nothing is old, so the log stays as it was; the passages are saved all the same.
  EXPECT_EQ(result.log, c.log) << c.name;
  // Only the log is expected besides the passages: with nothing moved, an archive or a leftover
  // work file would make the comparison fail.
  std::set<std::string> expectedNames = {"MES00.LOG"};
  for (const auto& [name, content] : c.files) {
    expectedNames.insert(name);
    EXPECT_EQ(testsupport::readFile(dir.file(name)), content) << c.name << ": " << name;
  }
  EXPECT_EQ(filesIn(dir.path()), expectedNames) << c.name;
}

// A name is the block number, the key and ".NPB": "01" and "123" give 1123.NPB, " 7" gives
// 7123.NPB, and -1 becomes 255 modulo 256. Key bytes that could lead out of the directory or spoil
// the name become "_". For "1/../../x" the fourth byte is no slash, so the key is the five bytes
// "1/../", and its last four are replaced: 11____.NPB. A dot is replaced next to another dot or
// right before the extension, but stays in "1.2".
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffPassages,
    testing::Values(
        PassageCase{
            "block 01 and key 123 give 1123 NPB",
            withBody("123", "before" + kStart + "first\r\nsecond\r\nthird" + kEnd + "after\r\n"),
            {{"1123.NPB", "first\r\nsecond\r\nthird"}}},
        PassageCase{"start and end on one line save the text between without a line end",
                    withBody("123", "a" + kStart + "xyz" + kEnd + "b" + kStart + "no\r\n"),
                    {{"1123.NPB", "xyz"}}},
        PassageCase{"five byte key",
                    withBody("12345", kStart + "k" + kEnd + "\r\n"),
                    {{"112345.NPB", "k"}}},
        PassageCase{"block number with a leading space",
                    withBody("123", kStart + "s" + kEnd + "\r\n", " 7"),
                    {{"7123.NPB", "s"}}},
        PassageCase{"negative block number is taken modulo 256",
                    withBody("123", kStart + "n" + kEnd + "\r\n", "-1"),
                    {{"255123.NPB", "n"}}},
        PassageCase{
            "only the first start marker counts, none while a block is open",
            withBody("123", kStart + "a" + kStart + "b\r\nc" + kStart + "d" + kEnd + "\r\n"),
            {{"1123.NPB", "a" + kStart + "b\r\nc" + kStart + "d"}}},
        PassageCase{"a block runs over into the next message, terminator included",
                    withBody("123", kStart + "one\r\n") + "between\r\n" +
                        withBody("124", "two" + kEnd + "rest\r\n"),
                    {{"1123.NPB", "one\r\n" + kTerminator + "two"}}},
        PassageCase{
            "a second block of the same name goes to the next free name",
            withBody("123", kStart + "first" + kEnd + "\r\n" + kStart + "second" + kEnd + "\r\n"),
            {{"1123.NPB", "first"}, {"1123-2.NPB", "second"}}},
        PassageCase{"the same passage of a message captured twice is saved once",
                    withBody("123", kStart + "same" + kEnd + "\r\n") +
                        withBody("123", kStart + "same" + kEnd + "\r\n"),
                    {{"1123.NPB", "same"}}},
        PassageCase{"a block still open at the end of the log is closed",
                    withBody("123", kStart + "open\r\nto the end\r\n"),
                    {{"1123.NPB", "open\r\nto the end\r\n" + kTerminator}}},
        PassageCase{"markers on start lines, date lines and between messages start nothing",
                    "1" + kStart + "/x\r\n" + plainDateLine("01", "98/12/05" + kStart) +
                        "body\r\n" + kTerminator + "x" + kStart + "between\r\n",
                    {}},
        PassageCase{"hostile key: slashes and dots",
                    withBody("1/../../x", kStart + "h" + kEnd + "\r\n").substr(0),
                    {{"11____.NPB", "h"}}},
        PassageCase{
            "hostile key: a short start line with its CR LF",
            "1\r\n" + plainDateLine("01", "98/12/05") + kStart + "c" + kEnd + "\r\n" + kTerminator,
            {{"11__.NPB", "c"}}},
        PassageCase{"hostile key: backslash, NUL, DEL and a control byte",
                    std::string("9\\\0\x7f\x01", 5) + "\r\n" + plainDateLine("01", "98/12/05") +
                        kStart + "z" + kEnd + "\r\n" + kTerminator,
                    {{"19____.NPB", "z"}}},
        PassageCase{"hostile key: two dots before the slash",
                    withBody("1..", kStart + "d" + kEnd + "\r\n"),
                    {{"11__.NPB", "d"}}},
        PassageCase{"hostile key: a dot before the extension",
                    withBody("12.", kStart + "e" + kEnd + "\r\n"),
                    {{"112_.NPB", "e"}}},
        PassageCase{"a single dot inside the key stays",
                    withBody("1.2", kStart + "f" + kEnd + "\r\n"),
                    {{"11.2.NPB", "f"}}},
        PassageCase{"Shift-JIS bytes in the key stay",
                    withBody("1\x82\xa0", kStart + "j" + kEnd + "\r\n"),
                    {{"11\x82\xa0.NPB", "j"}}}),
    ageoff_test::caseName<PassageCase>);

// All rows run the same log, whose passage "new" would go to 1123.NPB if that name were free. Only
// the files already there differ.
struct ExistingNamesCase {
  const char* name;
  // Files there already: their text, "->" and a link's target, or "|" for a FIFO.
  std::map<std::string, std::string> before;
  std::string savedAs;  // empty: the passage is there already
};

// Test output names a row by its description.
void PrintTo(const ExistingNamesCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffPassageNames : public testing::TestWithParam<ExistingNamesCase> {};

// Whatever has a passage's name already is left exactly as it was, and the passage goes to the
// next free name made from it, unless one of its names holds exactly its text.
TEST_P(AgeoffPassageNames, AnExistingNameIsNeverOverwritten) {
  const ExistingNamesCase& c = GetParam();
  testsupport::TempDir dir;
  std::set<std::string> expectedNames = {"MES00.LOG"};
  for (const auto& [name, content] : c.before) {
    expectedNames.insert(name);
    // The target is taken relative to the link's own directory, so "->MES00.LOG" points at the log
    // beside it. A link may be made before its target exists, which the row with MISSING relies on
    // too.
    if (content.starts_with("->"))
      std::filesystem::create_symlink(content.substr(2), dir.file(name));
    else if (content == "|")
      checks::makeFifo(dir.file(name));
    else
      testsupport::writeFile(dir.file(name), content);
  }
  AgeResult result = runAger(dir, withBody("123", kStart + "new" + kEnd + "\r\n"), {"D98/12/01"});
  EXPECT_EQ(result.run.status, 0) << c.name << ": " << result.run.err;
  // Going to another name is no error and gives no message.
  EXPECT_EQ(result.run.err, "") << c.name;
  // A link is checked by its target, as reading it would follow it to another file. A FIFO is
  // checked by its type, as opening it for reading would wait for a writer.
  for (const auto& [name, content] : c.before) {
    if (content.starts_with("->"))
      EXPECT_EQ(std::filesystem::read_symlink(dir.file(name)).string(), content.substr(2))
          << c.name;
    else if (content == "|")
      EXPECT_TRUE(std::filesystem::is_fifo(dir.file(name))) << c.name;
    else
      EXPECT_EQ(testsupport::readFile(dir.file(name)), content) << c.name << ": " << name;
  }
  // With savedAs empty no name is added to the expected set, so the last comparison proves that no
  // second copy was written.
  if (!c.savedAs.empty()) {
    expectedNames.insert(c.savedAs);
    EXPECT_EQ(testsupport::readFile(dir.file(c.savedAs)), "new") << c.name;
  }
  EXPECT_EQ(filesIn(dir.path()), expectedNames) << c.name;
}

// Further names count up from -2, so with 1123.NPB and 1123-2.NPB taken by other text the passage
// goes to 1123-3.NPB. The search does not stop at a link, a FIFO or other text: a later name that
// holds exactly "new" still means the passage is saved. "newer" starts with the same three bytes
// but is longer, so the whole content has to match, not just its beginning.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffPassageNames,
    testing::Values(
        ExistingNamesCase{"a file of another passage", {{"1123.NPB", "keep me"}}, "1123-2.NPB"},
        ExistingNamesCase{"two files of other passages",
                          {{"1123.NPB", "keep me"}, {"1123-2.NPB", "and me"}},
                          "1123-3.NPB"},
        ExistingNamesCase{"a link to nothing", {{"1123.NPB", "->MISSING"}}, "1123-2.NPB"},
        ExistingNamesCase{"a link to the log", {{"1123.NPB", "->MES00.LOG"}}, "1123-2.NPB"},
        ExistingNamesCase{"a FIFO, which is never waited for", {{"1123.NPB", "|"}}, "1123-2.NPB"},
        ExistingNamesCase{
            "a FIFO and a file of the passage", {{"1123.NPB", "|"}, {"1123-2.NPB", "new"}}, ""},
        ExistingNamesCase{"the passage itself", {{"1123.NPB", "new"}}, ""},
        ExistingNamesCase{"the passage itself under a further name",
                          {{"1123.NPB", "other"}, {"1123-2.NPB", "new"}},
                          ""},
        ExistingNamesCase{
            "a longer text that begins with the passage", {{"1123.NPB", "newer"}}, "1123-2.NPB"}),
    ageoff_test::caseName<ExistingNamesCase>);

// Two logs of one directory with the same message keys, aged into archives side by side: the
// passages of both are kept, and each run ends as it would; aging them again saves nothing new.
TEST(AgeoffPassageFiles, TwoLogsWithTheSameKeysKeepBothPassages) {
  testsupport::TempDir dir;
  // The message 123 is dated 98/11/01, before the limit D98/12/01, and moves to the archive. The
  // message 124 is dated after it and stays.
  auto logOf = [](const std::string& text) {
    return plainStart("123") + plainDateLine("01", "98/11/01") + kStart + text + kEnd + "\r\n" +
           kTerminator + withBody("124", "kept\r\n");
  };
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  // In the second round both logs are written anew. The passage of MES00 is found in 1123.NPB, and
  // that of MES01 is found in 1123-2.NPB after 1123.NPB turns out to hold other text.
  for (int round = 0; round < 2; ++round) {
    for (const std::string log : {"MES00", "MES01"}) {
      std::string before = logOf("from " + log);
      testsupport::writeFile(dir.file(log + ".LOG"), before);
      auto run = testsupport::runProgram(testsupport::programPath("ageoff"),
                                         {log + ".LOG", log + ".ALL", "D98/12/01"}, options);
      EXPECT_EQ(run.status, 0) << log << ": " << run.err;
      EXPECT_EQ(run.err, "") << log;
      // The moved message leaves a single CR LF at the front of the log, followed by the kept
      // message unchanged.
      EXPECT_EQ(testsupport::readFile(dir.file(log + ".LOG")), kCrLf + withBody("124", "kept\r\n"));
      // Log and archive are searched together, since a message may end up in either. This has to
      // happen before the archive is removed below.
      expectNoMessageLost({before},
                          {testsupport::readFile(dir.file(log + ".LOG")),
                           testsupport::readFile(dir.file(log + ".ALL"))},
                          log);
      // Each run starts without an archive, so the second round repeats the first, and the final
      // set of names holds no archive.
      std::remove(dir.file(log + ".ALL").c_str());
    }
  }
  EXPECT_EQ(testsupport::readFile(dir.file("1123.NPB")), "from MES00");
  EXPECT_EQ(testsupport::readFile(dir.file("1123-2.NPB")), "from MES01");
  EXPECT_EQ(filesIn(dir.path()),
            (std::set<std::string>{"MES00.LOG", "MES01.LOG", "1123.NPB", "1123-2.NPB"}));
}

// A passage that cannot be saved at all (the archive's directory is missing, or is a file)
// stops the run before anything moves, and says so.
TEST(AgeoffPassageFiles, APassageThatCannotBeSavedIsSaid) {
  testsupport::TempDir dir;
  // A plain file stands where the second archive path needs a directory, which gives the other
  // reason for failing.
  testsupport::writeFile(dir.file("plain"), "a file");
  const std::string log = plainStart("123") + plainDateLine("01", "98/11/01") + kStart + "text" +
                          kEnd + "\r\n" + kTerminator + withBody("124", "kept\r\n");
  for (const auto& [archive, reason] :
       {std::pair<std::string, std::string>{"missing/MES00.ALL", "No such file or directory"},
        std::pair<std::string, std::string>{"plain/MES00.ALL", "Not a directory"}}) {
    testsupport::writeFile(dir.file("MES00.LOG"), log);
    testsupport::RunOptions options;
    options.workingDirectory = dir.path();
    auto run = testsupport::runProgram(testsupport::programPath("ageoff"),
                                       {"MES00.LOG", archive, "D98/12/01"}, options);
    // The passage takes the directory part of the archive path as it was given:
    // "missing/MES00.ALL" leads to "missing/1123.NPB". Both messages must name this path.
    std::string passage = archive.substr(0, archive.find('/')) + "/1123.NPB";
    EXPECT_EQ(run.status, 2) << archive;
    EXPECT_EQ(run.out, kWriteErrorPrefix + passage + "\r\n") << archive;
    EXPECT_EQ(run.err, "ageoff: " + passage + ": the marked passage could not be saved (" + reason +
                           "); nothing moved, the log and the archive are as they were\r\n")
        << archive;
    // The first message is old enough to move, so an unchanged log shows that the run stopped
    // before moving it and not that there was nothing to do.
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), log) << archive;
  }
  // The missing directory must not have been created either.
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"MES00.LOG", "plain"}));
}

TEST(AgeoffPassageFiles, GoBesideTheArchiveAndComeFromMovedAndKeptMessages) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("arc"));
  std::string moved = plainStart("123") + plainDateLine("01", "98/11/01") + kStart + "old" + kEnd +
                      "\r\n" + kTerminator;
  // Block 02 and key 124 give 2124.NPB. This message stays in the log, yet its passage is saved
  // like that of the moved one.
  std::string kept = withBody("124", kStart + "new" + kEnd + "\r\n", "02");
  testsupport::writeFile(dir.file("MES00.LOG"), moved + kept);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"),
                                     {"MES00.LOG", "arc/MES00.ALL", "D98/12/01"}, options);
  EXPECT_EQ(run.status, 0);
  // The log lies in the working directory and the archive in "arc", so the two places can be told
  // apart: the passages follow the archive.
  EXPECT_EQ(testsupport::readFile(dir.file("arc/1123.NPB")), "old");
  EXPECT_EQ(testsupport::readFile(dir.file("arc/2124.NPB")), "new");
  EXPECT_EQ(testsupport::readFile(dir.file("arc/MES00.ALL")), plainArchived(moved));
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kCrLf + kept);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"MES00.LOG", "arc"}));
}

// A log and its archive in a directory named by the kanji 0x95 0x5C: the passages go beside the
// archive, in that directory, and nothing lands in the directory the run started in.
TEST(AgeoffPassageFiles, GoBesideAnArchiveInADirectoryWithAJapaneseName) {
  testsupport::TempDir dir;
  // The second byte, 0x5C, is also the code of a backslash. Code that splits paths byte by byte
  // could take it for a separator and cut the directory name in half.
  const std::string kanji = "\x95\x5C";
  std::filesystem::create_directory(dir.file(kanji));
  std::string moved = plainStart("123") + plainDateLine("01", "98/11/01") + kStart + "old" + kEnd +
                      "\r\n" + kTerminator;
  std::string kept = withBody("124", kStart + "new" + kEnd + "\r\n", "02");
  testsupport::writeFile(dir.file(kanji + "/MES00.LOG"), moved + kept);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  auto run =
      testsupport::runProgram(testsupport::programPath("ageoff"),
                              {kanji + "/MES00.LOG", kanji + "/MES00.ALL", "D98/12/01"}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(filesIn(dir.file(kanji)),
            (std::set<std::string>{"MES00.LOG", "MES00.ALL", "1123.NPB", "2124.NPB"}));
  EXPECT_EQ(testsupport::readFile(dir.file(kanji + "/1123.NPB")), "old");
  EXPECT_EQ(testsupport::readFile(dir.file(kanji + "/2124.NPB")), "new");
  EXPECT_EQ(testsupport::readFile(dir.file(kanji + "/MES00.ALL")), plainArchived(moved));
  EXPECT_EQ(testsupport::readFile(dir.file(kanji + "/MES00.LOG")), kCrLf + kept);
  // A path cut inside the kanji would leave a further name here, so the directory must be the only
  // entry.
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{kanji}));
}

// One key with the name it gets under each set of rules. The key may not be longer than the byte
// array of MessageKey, which the test checks before it copies.
struct PassageNameCase {
  const char* name;
  std::string key;
  std::string windows;  // the passage's file name (block 01) by the Windows rules
  std::string posix;    // and by the POSIX rules
};

// GoogleTest finds this function by the type of its argument, so it has to stand in the same
// namespace as the row type. Without it a row would be printed as raw bytes.
void PrintTo(const PassageNameCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffPassageNameRules : public testing::TestWithParam<PassageNameCase> {};

// On Windows a key byte that no name may hold there is replaced too (":" would put the passage
// into a stream of another file), and so is a lead byte that ends the key without its trail byte
// (it would take the "." of ".NPB"). By the POSIX rules those bytes stay as they are.
TEST_P(AgeoffPassageNameRules, KeepOnlyBytesANameMayHold) {
  const PassageNameCase& c = GetParam();
  ageoff::MessageKey key;
  // An assertion and not an expectation: a key that is too long must end the test before the loop
  // writes past the array.
  ASSERT_LE(c.key.size(), key.bytes.size());
  for (std::size_t i = 0; i < c.key.size(); ++i)
    key.bytes[i] = static_cast<unsigned char>(c.key[i]);
  // The length tells which bytes belong to the key, so it has to be set along with them.
  key.length = c.key.size();
  // The rules are passed as an argument, so both results are checked on whichever platform the
  // test runs.
  EXPECT_EQ(ageoff::passageFileName(1, key, platform::PathRules::windows), c.windows);
  EXPECT_EQ(ageoff::passageFileName(1, key, platform::PathRules::posix), c.posix);
}

// Whether a byte is a lead byte depends on what comes before it. In "12", 82 A0, 82 the pair 82 A0
// is whole and stays, and only the last 82 lacks its trail byte and becomes "_" under the Windows
// rules. B1 is a character of its own, so the 82 after it is again a lead byte without a trail.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffPassageNameRules,
    testing::Values(
        PassageNameCase{"a plain key", "12345", "112345.NPB", "112345.NPB"},
        PassageNameCase{"a time", "12:34", "112_34.NPB", "112:34.NPB"},
        PassageNameCase{"wildcards and redirections", "1*?<>", "11____.NPB", "11*?<>.NPB"},
        PassageNameCase{"a quote and a bar", "1\"|23", "11__23.NPB", "11\"|23.NPB"},
        PassageNameCase{"two whole kanji", "1\x82\xa0\x82\xa2", "11\x82\xa0\x82\xa2.NPB",
                        "11\x82\xa0\x82\xa2.NPB"},
        PassageNameCase{"a kanji cut after its lead byte", "12\x82\xa0\x82", "112\x82\xa0_.NPB",
                        "112\x82\xa0\x82.NPB"},
        PassageNameCase{"a half-width katakana and a cut kanji", "123\xB1\x82", "1123\xB1_.NPB",
                        "1123\xB1\x82.NPB"},
        // A byte 0x5C goes everywhere, also as a trail byte: under another code page it is a
        // "\".
        PassageNameCase{"a kanji with trail byte 5C", "1\x95\x5C", "11\x95_.NPB", "11\x95_.NPB"}),
    ageoff_test::caseName<PassageNameCase>);

}  // namespace
