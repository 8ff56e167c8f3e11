// mescopy on lists made by the real tools: a generated log, its header list from tabulo and
// its thread list from threadix. Marking the same messages in either list selects the same
// bytes of the log, and those are the bytes the generator says the messages hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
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

struct Pipeline {
  TempDir dir;
  std::string log = dir.file("MES.LOG");
  std::string list = dir.file("LIST.TXT");
  std::string thread = dir.file("THR.TXT");
  std::string data = dir.file("THR.DAT");
  std::string out = dir.file("OUT.LOG");
  std::string text;
  std::vector<std::uint64_t> headers;  // header offsets from the generator's manifest

  Pipeline() {
    testsupport::generateLog({"--count", "40", "--reply-every", "3", "--markers", "--banner",
                              "--long-line-every", "4", "--today", "2026-12-01", "--index",
                              dir.file("MANIFEST"), "--out", log});
    text = readFile(log);
    std::istringstream manifest(readFile(dir.file("MANIFEST")));
    std::uint64_t number, start, end;
    while (manifest >> number >> start >> end) headers.push_back(start);
    std::sort(headers.begin(), headers.end());
    RunResult listed =
        testsupport::runProgram(programPath("tabulo"), {"-tm -I" + log + " -O" + list});
    EXPECT_EQ(listed.status, 0) << listed.err;
    testsupport::runProgram("/bin/mkdir", {dir.file("work")});
    RunResult threaded =
        testsupport::runProgram(programPath("threadix"), {list, thread, data, dir.file("work")});
    EXPECT_EQ(threaded.status, 0) << threaded.out << threaded.err;
  }

  // The bytes of the message at `start`: up to the next header, or the end of the log.
  std::string message(std::uint64_t start) const {
    auto next = std::upper_bound(headers.begin(), headers.end(), start);
    std::uint64_t end = next == headers.end() ? text.size() : *next;
    return text.substr(start, end - start);
  }
};

TEST(MescopyPipeline, ThreadListAndHeaderListSelectTheSameMessages) {
  Pipeline p;
  ASSERT_EQ(p.headers.size(), 40u);
  std::vector<std::string> thread = linesOf(readFile(p.thread));
  std::vector<std::string> data = linesOf(readFile(p.data));
  std::vector<std::string> list = linesOf(readFile(p.list));
  ASSERT_EQ(thread.size(), 41u);
  ASSERT_EQ(data.size(), 41u);
  ASSERT_EQ(list.size(), 42u);  // first line, 40 messages, closing line

  // Mark some thread lines, and the header-list lines of the same messages.
  std::set<std::uint64_t> starts;
  for (std::size_t k : {2u, 5u, 6u, 17u, 33u, 40u}) {
    thread[k][0] = 'C';
    std::uint64_t start = std::stoull(data[k].substr(0, 8));
    starts.insert(start);
    for (std::string& line : list)
      if (line.compare(0, 8, data[k].substr(0, 8)) == 0)
        line[8] = 'C';
  }
  writeFile(p.thread, joined(thread));
  writeFile(p.list, joined(list));

  std::string expected;
  for (std::uint64_t start : starts) expected += p.message(start);  // in the order of the log

  RunResult fromThread =
      testsupport::runProgram(programPath("mescopy"), {"-CT", p.thread, p.log, p.out, p.data});
  EXPECT_EQ(fromThread.status, 0) << fromThread.err;
  EXPECT_EQ(readFile(p.out), expected);

  RunResult fromList = testsupport::runProgram(programPath("mescopy"), {"-CN", p.list, p.log});
  EXPECT_EQ(fromList.status, 0) << fromList.err;
  EXPECT_EQ(fromList.out, expected);
}

TEST(MescopyPipeline, LeavingOutASubtreeKeepsEveryOtherByte) {
  Pipeline p;
  std::vector<std::string> thread = linesOf(readFile(p.thread));
  std::vector<std::string> data = linesOf(readFile(p.data));
  // Mark the first thread start that has replies, with D.
  std::size_t root = 0;
  for (std::size_t k = 1; k + 1 < data.size(); ++k) {
    if (data[k].substr(24, 3) == "000" && data[k + 1].substr(24, 3) != "000") {
      root = k;
      break;
    }
  }
  ASSERT_NE(root, 0u);
  thread[root][0] = 'D';
  writeFile(p.thread, joined(thread));
  std::set<std::uint64_t> removed;
  removed.insert(std::stoull(data[root].substr(0, 8)));
  for (std::size_t k = root + 1; k < data.size() && data[k].substr(24, 3) != "000"; ++k)
    removed.insert(std::stoull(data[k].substr(0, 8)));
  ASSERT_GE(removed.size(), 2u);

  std::string expected = p.text.substr(0, p.headers.front());
  for (std::uint64_t start : p.headers)
    if (removed.count(start) == 0)
      expected += p.message(start);
  RunResult result =
      testsupport::runProgram(programPath("mescopy"), {"-DC", p.thread, p.log, p.out, p.data});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(p.out), expected);
}

}  // namespace
