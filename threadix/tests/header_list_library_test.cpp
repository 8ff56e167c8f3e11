// threadix on header lists written by the header-list library's host (`tabulo`) from
// generated logs: every message of the log appears once, with the byte range the generator
// recorded for it, and each data-file line points at the list line of that message.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "list_fixtures.h"

namespace threadix_test {
namespace {

// Generates a message log with a manifest, has `tabulo` turn the log into a header list and
// `threadix` turn that list into a thread list and a data file, then checks the results against
// the manifest. All files live in one temporary directory, and each program reads what the step
// before it wrote. The manifest's offsets become eight-digit text, so they compare directly with
// columns cut from the output lines.
struct Range {
  std::string start;
  std::string end;
};

// The generator's manifest: "number header_offset end_offset" per message.
std::map<std::uint32_t, Range> readManifest(const std::string& text) {
  std::map<std::uint32_t, Range> ranges;
  std::istringstream in(text);
  std::uint64_t number = 0, start = 0, end = 0;
  char buffer[16];
  while (in >> number >> start >> end) {
    Range range;
    // Zero padding gives the form the data file uses: offset 100 becomes "00000100".
    std::snprintf(buffer, sizeof buffer, "%08llu", static_cast<unsigned long long>(start));
    range.start = buffer;
    std::snprintf(buffer, sizeof buffer, "%08llu", static_cast<unsigned long long>(end));
    range.end = buffer;
    ranges[static_cast<std::uint32_t>(number)] = range;
  }
  return ranges;
}

// `numberDigits` is the width of the message number in the thread list, five for the type "m" test
// and three for "h".
void expectThreadedLog(const std::vector<std::string>& loggenArgs, const std::string& type,
                       std::size_t numberDigits) {
  testsupport::TempDir dir;
  std::vector<std::string> args = loggenArgs;
  args.insert(args.end(), {"--out", dir.file("MES.LOG"), "--index", dir.file("MES.IDX")});
  testsupport::generateLog(args);
  testsupport::RunResult listed = testsupport::runProgram(
      testsupport::programPath("tabulo"),
      {"-t" + type + " -I" + dir.file("MES.LOG") + " -O" + dir.file("LIST.TXT")});
  ASSERT_EQ(listed.status, 0) << listed.err;
  testsupport::RunResult run = testsupport::runProgram(
      testsupport::programPath("threadix"),
      {dir.file("LIST.TXT"), dir.file("THREAD.TXT"), dir.file("THREAD.DAT"), dir.path() + "/"});
  ASSERT_EQ(run.status, 0);

  std::map<std::uint32_t, Range> ranges = readManifest(testsupport::readFile(dir.file("MES.IDX")));
  std::vector<std::string> list = splitLines(testsupport::readFile(dir.file("LIST.TXT")));
  std::vector<std::string> threads = splitLines(testsupport::readFile(dir.file("THREAD.TXT")));
  std::vector<std::string> data = splitLines(testsupport::readFile(dir.file("THREAD.DAT")));
  // Both outputs carry one line ahead of the messages, so the loop starts at 1 and line i of one
  // file describes the same message as line i of the other.
  ASSERT_EQ(threads.size(), ranges.size() + 1);
  ASSERT_EQ(data.size(), ranges.size() + 1);
  std::map<std::uint32_t, int> seen;
  std::uint32_t lastThreadStart = 0;
  for (std::size_t i = 1; i < data.size(); ++i) {
    const std::string& line = data[i];
    unsigned level = static_cast<unsigned>(std::stoul(line.substr(24, 3)));
    // The number follows one mark byte and level + 1 cells of two bytes each: column 3 at level 0,
    // column 7 at level 2.
    std::uint32_t number = static_cast<std::uint32_t>(
        std::stoul(threads[i].substr(1 + 2 * (level + 1), numberDigits)));
    ++seen[number];
    // This must come before `ranges[number]`, which would insert an empty range for an unknown
    // number and change `ranges.size()`.
    ASSERT_TRUE(ranges.count(number)) << number;
    EXPECT_EQ(line.substr(0, 8), ranges[number].start) << number;
    EXPECT_EQ(line.substr(9, 8), ranges[number].end) << number;
    std::size_t index = std::stoul(line.substr(18, 5));
    // Indexes count messages from 0 while `list[0]` is the heading, so index 0 means `list[1]`.
    ASSERT_LT(index + 1, list.size());
    EXPECT_EQ(list[index + 1].substr(0, 8), ranges[number].start);
    // Only thread starts must ascend; replies are listed beneath their parents and may carry
    // numbers higher than the next start.
    if (level == 0) {
      EXPECT_GT(number, lastThreadStart);
      lastThreadStart = number;
    }
  }
  // The loop ran once per manifest entry and met only known numbers, so equal sizes mean that none
  // was repeated or left out.
  EXPECT_EQ(seen.size(), ranges.size());
}

TEST(ThreadixOnLibraryLists, PlainLayoutLogInShuffledOrder) {
  expectThreadedLog({"--layout", "plain", "--count", "600", "--reply-every", "3", "--order",
                     "shuffle", "--seed", "5"},
                    "m", 5);
}

TEST(ThreadixOnLibraryLists, HLayoutLog) {
  expectThreadedLog({"--layout", "h", "--count", "400", "--reply-every", "2", "--seed", "8"}, "h",
                    3);
}

}  // namespace
}  // namespace threadix_test
