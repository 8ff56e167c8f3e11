// The road of one log with lists that grow old: a generated log is listed by tabulo and
// threaded by threadix, the user marks lines, and then the log changes under the lists: the
// weekly ageing (ageoff or logfold), a capture that appends, or a first `mescopy -D` with the
// same list. Lists that no longer describe the log are refused and nothing is written; lists
// that still do are taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/file_checks.h"
#include "support/list_formats.h"
#include "support/program_runner.h"

namespace {

using testsupport::joined;
using testsupport::linesOf;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::writeFile;

std::string doesNotFit(const std::string& list, const std::string& mes) {
  return "mescopy: " + list + " was made for another version of " + mes +
         "; make the lists again\r\n";
}

struct Range {
  std::uint64_t start = 0, end = 0;
};

// A data-file line: its start and end offsets and its level.
Range rangeOf(const std::string& dataLine) {
  return {std::stoull(dataLine.substr(0, 8)), std::stoull(dataLine.substr(9, 8))};
}

unsigned levelOf(const std::string& dataLine) {
  return static_cast<unsigned>(std::stoul(dataLine.substr(24, 3)));
}

class Road {
 public:
  testsupport::TempDir dir;

  // 40 messages over the last 60 days, replies, host lines between messages.
  Road() {
    run("loggen", {"--count", "40", "--reply-every", "2", "--banner", "--markers", "--oldest-days",
                   "60", "--newest-days", "0", "--seed", "5", "--out", "MES00.LOG"});
    std::filesystem::create_directory(dir.file("work"));
    makeLists("");
  }

  // tabulo writes MES00.LST (with `options` before -I), threadix MES00.THR and MES00.DAT.
  void makeLists(const std::string& options) {
    run("tabulo", {"-tm " + options + "-IMES00.LOG -OMES00.LST"});
    run("threadix", {"MES00.LST", "MES00.THR", "MES00.DAT", "work/"});
  }

  RunResult run(const std::string& program, const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.workingDirectory = dir.path();
    RunResult result = testsupport::runProgram(programPath(program), args, options);
    EXPECT_EQ(result.status, 0) << program << ": " << result.out << result.err;
    return result;
  }

  RunResult mescopy(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.workingDirectory = dir.path();
    return testsupport::runProgram(programPath("mescopy"), args, options);
  }

  // Marks the first thread start that has replies, and the last thread-list line, with
  // `mark`; the header list gets the same messages marked, as MES00.MRK. Returns the thread
  // lines marked (counted from 1 after the instruction line).
  std::vector<std::size_t> mark(char mark) {
    std::vector<std::string> thread = linesOf(readFile(dir.file("MES00.THR")));
    std::vector<std::string> data = linesOf(readFile(dir.file("MES00.DAT")));
    std::vector<std::size_t> marked;
    for (std::size_t k = 1; k + 1 < data.size() && marked.empty(); ++k)
      if (levelOf(data[k]) == 0 && levelOf(data[k + 1]) > 0)
        marked.push_back(k);
    EXPECT_FALSE(marked.empty()) << "no thread has replies";
    marked.push_back(data.size() - 1);
    std::vector<std::string> list = linesOf(readFile(dir.file("MES00.LST")));
    for (std::size_t k : marked) {
      thread[k][0] = mark;
      for (std::string& line : list)
        if (line.compare(0, 8, data[k], 0, 8) == 0)
          line[8] = mark;
    }
    writeFile(dir.file("MES00.THR"), joined(thread));
    writeFile(dir.file("MES00.MRK"), joined(list));
    return marked;
  }

  // The data-file lines with the lines of their subtrees: the lines after each of a deeper
  // level, up to the next of its own level or above.
  std::vector<std::size_t> withReplies(const std::vector<std::size_t>& lines) {
    std::vector<std::string> data = linesOf(readFile(dir.file("MES00.DAT")));
    std::vector<std::size_t> all;
    for (std::size_t k : lines) {
      all.push_back(k);
      for (std::size_t reply = k + 1;
           reply < data.size() && levelOf(data[reply]) > levelOf(data[k]); ++reply)
        all.push_back(reply);
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }

  // The log without the ranges of the given data-file lines.
  std::string withoutLines(const std::string& log, const std::vector<std::size_t>& lines) {
    std::vector<std::string> data = linesOf(readFile(dir.file("MES00.DAT")));
    std::vector<Range> ranges;
    for (std::size_t k : lines) ranges.push_back(rangeOf(data[k]));
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.start < b.start; });
    std::string rest;
    std::uint64_t from = 0;
    for (const Range& range : ranges) {
      rest += log.substr(from, range.start - from);
      from = range.end;
    }
    return rest + log.substr(from);
  }

  // What every file of the directory holds, by name (the work folder is left out).
  std::vector<std::pair<std::string, std::string>> contents() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : checks::namesIn(dir.path()))
      if (name != "work")
        files.emplace_back(name, readFile(dir.file(name)));
    return files;
  }
};

// Every command a user may give with the old lists, each to an output of another kind: a new
// file, one appended to, standard output, the log itself.
struct OldListCommand {
  std::vector<std::string> args;
  const char* list;  // the list named in the refusal
};

const std::vector<OldListCommand> kCommandsWithOldLists = {
    {{"-CC", "MES00.THR", "MES00.LOG", "TREE.LOG", "MES00.DAT"}, "MES00.DAT"},
    {{"-CT", "MES00.THR", "MES00.LOG", "SAVED.LOG", "MES00.DAT"}, "MES00.DAT"},
    {{"-CN", "MES00.MRK", "MES00.LOG"}, "MES00.MRK"},
    {{"-DN", "MES00.MRK", "MES00.LOG", "MES00.LOG"}, "MES00.MRK"},
    {{"-DT", "MES00.THR", "MES00.LOG", "MES00.LOG", "MES00.DAT"}, "MES00.DAT"},
    {{"-DC", "MES00.THR", "MES00.LOG", "REST.LOG", "MES00.DAT"}, "MES00.DAT"},
};

void expectRefusedWithOldLists(Road& road, char mark) {
  for (const OldListCommand& command : kCommandsWithOldLists) {
    if (command.args[0][1] != mark)
      continue;
    SCOPED_TRACE(command.args[0] + " " + command.args[1]);
    auto before = road.contents();
    RunResult result = road.mescopy(command.args);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, doesNotFit(command.list, "MES00.LOG"));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(road.contents(), before);
  }
}

struct Ager {
  const char* name;
  std::vector<std::string> args;
};

// The case as the test's name shows it.
void PrintTo(const Ager& c, std::ostream* out) {
  *out << c.name;
}

class MescopyAgedRoad : public ::testing::TestWithParam<Ager> {};

TEST_P(MescopyAgedRoad, ListsMadeBeforeTheAgeingAreRefusedUntilTheyAreMadeAgain) {
  for (char mark : {'C', 'D'}) {
    SCOPED_TRACE(std::string("marks ") + mark);
    Road road;
    std::string log = readFile(road.dir.file("MES00.LOG"));
    road.mark(mark);
    writeFile(road.dir.file("SAVED.LOG"), "saved before\r\n");
    road.run(GetParam().name, GetParam().args);
    std::string aged = readFile(road.dir.file("MES00.LOG"));
    ASSERT_LT(aged.size(), log.size()) << "nothing was aged";
    expectRefusedWithOldLists(road, mark);

    // The lists made again fit the aged log.
    road.makeLists("");
    std::vector<std::size_t> marked = road.mark(mark);
    std::vector<std::string> args = {std::string("-") + mark + "T", "MES00.THR", "MES00.LOG",
                                     "OUT.LOG", "MES00.DAT"};
    RunResult result = road.mescopy(args);
    EXPECT_EQ(result.status, 0) << result.err;
    if (mark == 'D') {
      EXPECT_EQ(readFile(road.dir.file("OUT.LOG")), road.withoutLines(aged, marked));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MescopyRoad, MescopyAgedRoad,
                         ::testing::Values(Ager{"ageoff", {"MES00.LOG", "MES00.ALL", "d30"}},
                                           Ager{"logfold", {"MES00.LOG", "MES00.ALL", "T31"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MescopyRoad, ASecondDeleteWithTheSameListIsRefused) {
  const std::vector<std::vector<std::string>> commands = {
      {"-DN", "MES00.MRK", "MES00.LOG", "MES00.LOG"},
      {"-DT", "MES00.THR", "MES00.LOG", "MES00.LOG", "MES00.DAT"},
      {"-DC", "MES00.THR", "MES00.LOG", "MES00.LOG", "MES00.DAT"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    Road road;
    std::string log = readFile(road.dir.file("MES00.LOG"));
    std::vector<std::size_t> marked = road.mark('D');
    RunResult first = road.mescopy(args);
    ASSERT_EQ(first.status, 0) << first.err;
    std::string afterFirst = readFile(road.dir.file("MES00.LOG"));
    ASSERT_LT(afterFirst.size(), log.size());
    EXPECT_EQ(afterFirst,
              road.withoutLines(log, args[0] == "-DC" ? road.withReplies(marked) : marked));
    auto before = road.contents();
    RunResult second = road.mescopy(args);
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(second.err, doesNotFit(args[0] == "-DN" ? "MES00.MRK" : "MES00.DAT", "MES00.LOG"));
    EXPECT_EQ(road.contents(), before);
  }
}

TEST(MescopyRoad, ACaptureAfterTheListsLeavesThemFitting) {
  Road road;
  std::string log = readFile(road.dir.file("MES00.LOG"));
  std::vector<std::size_t> marked = road.mark('C');
  // The copies the lists give before the capture.
  ASSERT_EQ(road.mescopy({"-CT", "MES00.THR", "MES00.LOG", "BEFORE.LOG", "MES00.DAT"}).status, 0);
  ASSERT_EQ(road.mescopy({"-CN", "MES00.MRK", "MES00.LOG", "BEFORE.MRK"}).status, 0);
  // The terminal program appends the next session: five more messages.
  road.run("loggen", {"--count", "5", "--first", "41", "--newest-days", "0", "--oldest-days", "0",
                      "--seed", "6", "--out", "NEXT.LOG"});
  std::string next = readFile(road.dir.file("NEXT.LOG"));
  writeFile(road.dir.file("MES00.LOG"), log + next);

  RunResult copied = road.mescopy({"-CT", "MES00.THR", "MES00.LOG", "AFTER.LOG", "MES00.DAT"});
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(readFile(road.dir.file("AFTER.LOG")), readFile(road.dir.file("BEFORE.LOG")));
  RunResult listed = road.mescopy({"-CN", "MES00.MRK", "MES00.LOG", "AFTER.MRK"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(readFile(road.dir.file("AFTER.MRK")), readFile(road.dir.file("BEFORE.MRK")));
  // The same messages marked for leaving out, and the log rewritten without them.
  std::vector<std::string> thread = linesOf(readFile(road.dir.file("MES00.THR")));
  for (std::size_t k : marked) thread[k][0] = 'D';
  writeFile(road.dir.file("MES00.THR"), joined(thread));
  RunResult deleted = road.mescopy({"-DT", "MES00.THR", "MES00.LOG", "MES00.LOG", "MES00.DAT"});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(readFile(road.dir.file("MES00.LOG")), road.withoutLines(log, marked) + next);
}

TEST(MescopyRoad, AListThatStoppedAtItsCountFits) {
  Road road;
  std::string log = readFile(road.dir.file("MES00.LOG"));
  // Ten messages only: the closing line carries the offset of the eleventh.
  road.makeLists("-C10 ");
  std::vector<std::string> list = linesOf(readFile(road.dir.file("MES00.LST")));
  ASSERT_EQ(list.size(), 12u);
  ASSERT_LT(std::stoull(list.back().substr(0, 8)), log.size());
  std::vector<std::size_t> marked = road.mark('D');
  RunResult result = road.mescopy({"-DN", "MES00.MRK", "MES00.LOG", "MES00.LOG"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(road.dir.file("MES00.LOG")), road.withoutLines(log, marked));
}

}  // namespace
