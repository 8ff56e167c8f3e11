// markmove on lists made by the real tools: a generated log, its header list from tabulo and
// its thread list and data file from threadix. The marks typed into the thread list land on
// the header-list lines of the same messages, and only there.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/list_formats.h"
#include "support/program_runner.h"

namespace {

using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::joined;
using testsupport::linesOf;

TEST(MarkmovePipeline, MarksLandOnTheLinesOfTheSameMessages) {
  TempDir dir;
  std::string log = dir.file("MES.LOG"), list = dir.file("LIST.TXT"), thread = dir.file("THR.TXT"),
              data = dir.file("THR.DAT"), out = dir.file("MARKED.TXT");
  testsupport::generateLog(
      {"--count", "60", "--reply-every", "2", "--markers", "--today", "2026-12-01", "--out", log});
  ASSERT_EQ(testsupport::runProgram(programPath("tabulo"), {"-tm -I" + log + " -O" + list}).status,
            0);
  testsupport::runProgram("/bin/mkdir", {dir.file("work")});
  ASSERT_EQ(testsupport::runProgram(programPath("threadix"), {list, thread, data, dir.file("work")})
                .status,
            0);

  std::vector<std::string> threadLines = linesOf(readFile(thread));
  std::vector<std::string> dataLines = linesOf(readFile(data));
  std::vector<std::string> listLines = linesOf(readFile(list));
  ASSERT_EQ(threadLines.size(), 61u);
  // An old mark on every message line of the header list, to be cleared where not carried.
  for (std::size_t i = 1; i + 1 < listLines.size(); ++i) listLines[i][8] = 'D';
  writeFile(list, joined(listLines));

  std::map<std::string, char> marksByOffset;
  const char marks[] = {'C', 'D', '*'};
  for (std::size_t k = 1, n = 0; k < threadLines.size(); k += 7, ++n) {
    threadLines[k][0] = marks[n % 3];
    marksByOffset[dataLines[k].substr(0, 8)] = marks[n % 3];
  }
  writeFile(thread, joined(threadLines));

  RunResult result =
      testsupport::runProgram(programPath("markmove"), {"-M", thread, data, list, out});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> marked = linesOf(readFile(out));
  ASSERT_EQ(marked.size(), listLines.size());
  EXPECT_EQ(marked.front(), listLines.front());
  EXPECT_EQ(marked.back(), listLines.back());  // the closing line
  for (std::size_t i = 1; i + 1 < marked.size(); ++i) {
    auto found = marksByOffset.find(marked[i].substr(0, 8));
    char expected = found == marksByOffset.end() ? ' ' : found->second;
    EXPECT_EQ(marked[i][8], expected) << marked[i];
    EXPECT_EQ(marked[i].substr(9), listLines[i].substr(9));
  }
}

}  // namespace
