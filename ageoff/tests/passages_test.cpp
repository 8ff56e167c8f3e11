// Marked passages of plain messages saved to ".NPB" files beside the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

const std::string kStart = "\x1b&6A";
const std::string kEnd = "\x1b&6@";

std::set<std::string> filesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

std::string withBody(const std::string& key, const std::string& body,
                     const std::string& block = "01") {
  return plainStart(key) + plainDateLine(block, "98/12/05") + body + kTerminator;
}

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

TEST_P(AgeoffPassages, SavesTheMarkedTextAndNothingElse) {
  const PassageCase& c = GetParam();
  testsupport::TempDir dir;
  AgeResult result = runAger(dir, c.log, {"D98/12/01"});
  EXPECT_EQ(result.run.status, 0) << c.name;
  // Nothing is old, so the log stays as it was; the passages are saved all the same.
  EXPECT_EQ(result.log, c.log) << c.name;
  std::set<std::string> expectedNames = {"MES00.LOG"};
  for (const auto& [name, content] : c.files) {
    expectedNames.insert(name);
    EXPECT_EQ(testsupport::readFile(dir.file(name)), content) << c.name << ": " << name;
  }
  EXPECT_EQ(filesIn(dir.path()), expectedNames) << c.name;
}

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
            "a second block of the same name is skipped",
            withBody("123", kStart + "first" + kEnd + "\r\n" + kStart + "second" + kEnd + "\r\n"),
            {{"1123.NPB", "first"}}},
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

TEST(AgeoffPassageFiles, AnExistingFileIsLeftAlone) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("1123.NPB"), "keep me");
  std::int64_t before = testsupport::modificationTimeNs(dir.file("1123.NPB"));
  AgeResult result = runAger(dir, withBody("123", kStart + "new" + kEnd + "\r\n"), {"D98/12/01"});
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(testsupport::readFile(dir.file("1123.NPB")), "keep me");
  EXPECT_EQ(testsupport::modificationTimeNs(dir.file("1123.NPB")), before);
}

TEST(AgeoffPassageFiles, GoBesideTheArchiveAndComeFromMovedAndKeptMessages) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("arc"));
  std::string moved = plainStart("123") + plainDateLine("01", "98/11/01") + kStart + "old" + kEnd +
                      "\r\n" + kTerminator;
  std::string kept = withBody("124", kStart + "new" + kEnd + "\r\n", "02");
  testsupport::writeFile(dir.file("MES00.LOG"), moved + kept);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"),
                                     {"MES00.LOG", "arc/MES00.ALL", "D98/12/01"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testsupport::readFile(dir.file("arc/1123.NPB")), "old");
  EXPECT_EQ(testsupport::readFile(dir.file("arc/2124.NPB")), "new");
  EXPECT_EQ(testsupport::readFile(dir.file("arc/MES00.ALL")), plainArchived(moved));
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kCrLf + kept);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"MES00.LOG", "arc"}));
}

}  // namespace
