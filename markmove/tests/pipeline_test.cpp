// markmove on lists made by the real tools: a generated log, its header list from tabulo and
// its thread list and data file from threadix. The marks typed into the thread list land on
// the header-list lines of the same messages, and only there.
#include <gtest/gtest.h>

#include <filesystem>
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

// A thread list made, the log then aged by ageoff and its header list made again: the old
// data file names lines the new list no longer has, so the marks would land on other
// messages. The run is refused and the list left as it was. A log that only grew (a capture
// appended, the list made again) keeps every line the data file names: the marks land right.
TEST(MarkmovePipeline, AHeaderListMadeAfterTheAgeingIsNoTargetForTheOldThreadList) {
  TempDir dir;
  testsupport::RunOptions here;
  here.workingDirectory = dir.path();
  auto run = [&here](const std::string& program, const std::vector<std::string>& args) {
    RunResult result = testsupport::runProgram(programPath(program), args, here);
    EXPECT_EQ(result.status, 0) << program << ": " << result.out << result.err;
  };
  run("loggen", {"--count", "40", "--reply-every", "2", "--markers", "--oldest-days", "60",
                 "--newest-days", "0", "--out", "MES00.LOG"});
  std::filesystem::create_directory(dir.file("work"));
  run("tabulo", {"-tm -IMES00.LOG -OMES00.LST"});
  run("threadix", {"MES00.LST", "MES00.THR", "MES00.DAT", "work/"});
  std::vector<std::string> thread = linesOf(readFile(dir.file("MES00.THR")));
  thread[3][0] = 'C';
  writeFile(dir.file("MES00.THR"), joined(thread));

  run("ageoff", {"MES00.LOG", "MES00.ALL", "d30"});
  run("tabulo", {"-tm -IMES00.LOG -OMES00.LST"});
  const std::string list = readFile(dir.file("MES00.LST"));
  ASSERT_LT(linesOf(list).size(), thread.size() + 1) << "nothing was aged";
  for (std::string output : {"", "MES00.LST", "MES00.MRK"}) {
    std::vector<std::string> args = {"-M", "MES00.THR", "MES00.DAT", "MES00.LST"};
    if (!output.empty())
      args.push_back(output);
    RunResult result = testsupport::runProgram(programPath("markmove"), args, here);
    EXPECT_EQ(result.status, 3) << output;
    EXPECT_EQ(result.err,
              "markmove: MES00.DAT was made for another version of MES00.LST; make the lists "
              "again\r\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(dir.file("MES00.LST")), list);
    EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.MRK")));
  }
}

TEST(MarkmovePipeline, AHeaderListMadeAfterACaptureStillTakesTheOldMarks) {
  TempDir dir;
  testsupport::RunOptions here;
  here.workingDirectory = dir.path();
  auto run = [&here](const std::string& program, const std::vector<std::string>& args) {
    RunResult result = testsupport::runProgram(programPath(program), args, here);
    EXPECT_EQ(result.status, 0) << program << ": " << result.out << result.err;
  };
  run("loggen", {"--count", "30", "--reply-every", "2", "--markers", "--out", "MES00.LOG"});
  run("loggen", {"--count", "5", "--first", "31", "--seed", "2", "--out", "NEXT.LOG"});
  std::filesystem::create_directory(dir.file("work"));
  run("tabulo", {"-tm -IMES00.LOG -OMES00.LST"});
  run("threadix", {"MES00.LST", "MES00.THR", "MES00.DAT", "work/"});
  std::vector<std::string> thread = linesOf(readFile(dir.file("MES00.THR")));
  std::vector<std::string> data = linesOf(readFile(dir.file("MES00.DAT")));
  thread[5][0] = 'C';
  writeFile(dir.file("MES00.THR"), joined(thread));
  writeFile(dir.file("MES00.LOG"),
            readFile(dir.file("MES00.LOG")) + readFile(dir.file("NEXT.LOG")));
  run("tabulo", {"-tm -IMES00.LOG -OMES00.LST"});
  std::vector<std::string> list = linesOf(readFile(dir.file("MES00.LST")));
  ASSERT_EQ(list.size(), 37u);

  RunResult result = testsupport::runProgram(programPath("markmove"),
                                             {"-M", "MES00.THR", "MES00.DAT", "MES00.LST"}, here);
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> marked = linesOf(result.out);
  ASSERT_EQ(marked.size(), list.size());
  for (std::size_t i = 1; i + 1 < marked.size(); ++i) {
    bool wanted = marked[i].compare(0, 8, data[5], 0, 8) == 0;
    EXPECT_EQ(marked[i][8], wanted ? 'C' : ' ') << marked[i];
  }
}

}  // namespace
