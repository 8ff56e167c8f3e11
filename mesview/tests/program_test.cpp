// mesview as a whole program, on a tree of generated logs in a temporary directory: --print
// against the log's own bytes, and the screens driven in tmux (a server of the test's own,
// on a socket in the temporary directory) with a UTF-8 locale. tmux is required: without it
// these tests fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/list_formats.h"
#include "support/program_runner.h"

namespace {

using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunOptions;
using testsupport::runProgram;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

const char* const kTmux = "/usr/bin/tmux";

std::string utf8Of(const std::string& shiftJis) {
  RunOptions options;
  options.standardInput = shiftJis;
  RunResult result = runProgram("/usr/bin/iconv", {"-f", "CP932", "-t", "UTF-8"}, options);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string rightTrimmed(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  return line;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : testsupport::linesOf(text)) lines.push_back(rightTrimmed(line));
  return lines;
}

// A tree of logs: FORUM1/MES00.LOG (plain layout, threads with replies), FORUM1/MES01.LOG
// (H layout) and TOP.LOG; the cache is the tree's own.
struct Tree {
  TempDir dir;
  std::string root = dir.file("bbs");
  std::string forum = root + "/FORUM1";
  std::string mes00 = forum + "/MES00.LOG";
  std::string mes01 = forum + "/MES01.LOG";
  std::string cache = dir.file("cache");
  Tree() {
    ::mkdir(root.c_str(), 0755);
    ::mkdir(forum.c_str(), 0755);
    writeFile(mes00,
              testsupport::generateLog({"--layout", "plain", "--count", "14", "--reply-every", "2",
                                        "--banner", "--markers", "--seed", "7"}));
    writeFile(mes01, testsupport::generateLog(
                         {"--layout", "h", "--count", "5", "--reply-every", "2", "--seed", "8"}));
    writeFile(root + "/TOP.LOG", testsupport::generateLog({"--layout", "plain", "--count", "3"}));
  }
  RunOptions options() const {
    RunOptions run;
    run.environment = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"XDG_CACHE_HOME", cache}};
    return run;
  }
};

// What logfold prints as the summary of a log, for the screen.
std::string summaryOf(const std::string& log) {
  RunResult result = runProgram(programPath("logfold"), {log});
  EXPECT_EQ(result.status, 0);
  return rightTrimmed(utf8Of(result.out));
}

// A tmux server of the test's own running mesview in one 120x40 window.
class Tmux {
 public:
  Tmux(const Tree& tree, const std::vector<std::string>& mesviewArguments,
       const std::vector<std::pair<std::string, std::string>>& environment = {})
      : socket_(tree.dir.file("tmux.sock")) {
    RunResult version = runProgram(kTmux, {"-V"});
    available_ = version.status == 0;
    if (!available_)
      return;
    std::string command = programPath("mesview");
    for (const std::string& argument : mesviewArguments) command += " '" + argument + "'";
    std::vector<std::string> args{"-S", socket_, "-f",  "/dev/null", "new-session",
                                  "-d", "-x",    "120", "-y",        "40"};
    std::vector<std::pair<std::string, std::string>> variables = tree.options().environment;
    variables.insert(variables.end(), environment.begin(), environment.end());
    for (const auto& [name, value] : variables) {
      args.push_back("-e");
      args.push_back(name + "=" + value);
    }
    args.push_back("cd '" + tree.dir.path() + "' && exec " + command);
    RunResult started = runProgram(kTmux, args, tree.options());
    available_ = started.status == 0;
  }
  ~Tmux() {
    if (available_)
      runProgram(kTmux, {"-S", socket_, "kill-server"});
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool available() const { return available_; }

  std::string screen() const {
    return runProgram(kTmux, {"-S", socket_, "capture-pane", "-p"}).out;
  }
  // Keys as tmux names them ("Enter", "j", "C-u") or literal text with literal set.
  void resize(int columns, int rows) const {
    runProgram(kTmux, {"-S", socket_, "resize-window", "-t", "0", "-x", std::to_string(columns),
                       "-y", std::to_string(rows)});
  }
  void keys(const std::vector<std::string>& names, bool literal = false) const {
    std::vector<std::string> args{"-S", socket_, "send-keys", "-t", "0"};
    if (literal)
      args.push_back("-l");
    args.insert(args.end(), names.begin(), names.end());
    runProgram(kTmux, args);
  }
  // Polls the screen until it holds text (or orText): at most 200 looks, 50 ms apart.
  bool waitFor(const std::string& text, const std::string& orText = "") const {
    for (int attempt = 0; attempt < 200; ++attempt) {
      std::string shown = screen();
      if (shown.find(text) != std::string::npos ||
          (!orText.empty() && shown.find(orText) != std::string::npos))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  bool available_ = false;
};

// The cache's files of one log: the set whose source file names it.
std::string cachedFile(const Tree& tree, const std::string& log, const std::string& extension) {
  RunResult found =
      runProgram("/usr/bin/grep", {"-l", "-x", "-F", log, "-r", tree.cache + "/mesview"});
  std::string source = rightTrimmed(found.out);
  EXPECT_FALSE(source.empty()) << "no cache set for " << log;
  return source.substr(0, source.size() - std::string(".source").size()) + extension;
}

struct Range {
  std::size_t start = 0;
  std::size_t end = 0;
  int level = 0;
};

// The data file's records, line k of the thread list being record k - 1.
std::vector<Range> dataRecords(const std::string& dataFile) {
  std::vector<Range> records;
  std::vector<std::string> lines = linesOf(readFile(dataFile));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    records.push_back(
        {std::stoul(line.substr(0, 8)), std::stoul(line.substr(9, 8)), std::stoi(line.substr(24))});
  }
  return records;
}

TEST(MesviewPrint, ABodyIsTheLogsRangeConvertedByIconv) {
  Tree tree;
  // The header list as the library writes it, from the host that calls it the same way.
  // Beside the log, so that mesview finds the log by the list's name.
  std::string list = tree.forum + "/MES00.LST";
  ASSERT_EQ(runProgram(programPath("tabulo"), {"-tm -I" + tree.mes00 + " -O" + list}).status, 0);
  std::vector<std::string> lines = linesOf(readFile(list));
  ASSERT_GT(lines.size(), 6u);
  std::string log = readFile(tree.mes00);
  for (std::size_t lineNumber : {2u, 5u, static_cast<unsigned>(lines.size() - 1)}) {
    std::size_t start = std::stoul(lines[lineNumber - 1].substr(0, 8));
    std::size_t end = std::stoul(lines[lineNumber].substr(0, 8));
    std::string expected = withoutCarriageReturns(utf8Of(log.substr(start, end - start)));
    ASSERT_NE(expected.find('\n'), std::string::npos);
    RunResult byLine = runProgram(programPath("mesview"),
                                  {"--print", list, std::to_string(lineNumber)}, tree.options());
    EXPECT_EQ(byLine.status, 0) << byLine.err;
    EXPECT_EQ(byLine.out, expected) << "line " << lineNumber;
    // A list elsewhere names its log.
    std::string elsewhere = tree.dir.file("ELSEWHERE.LST");
    writeFile(elsewhere, readFile(list));
    RunResult named =
        runProgram(programPath("mesview"),
                   {"--print", elsewhere, std::to_string(lineNumber), tree.mes00}, tree.options());
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, expected) << "line " << lineNumber;
    // The offset as a list writes it, leading zeros and all.
    RunResult byOffset =
        runProgram(programPath("mesview"),
                   {"--print", tree.mes00, lines[lineNumber - 1].substr(0, 8)}, tree.options());
    EXPECT_EQ(byOffset.status, 0) << byOffset.err;
    EXPECT_EQ(byOffset.out, expected) << "offset " << start;
  }
}

TEST(MesviewPrint, AThreadListLineTakesItsRangeFromTheDataFileBesideIt) {
  Tree tree;
  std::string list = tree.forum + "/MES00.LST";
  std::string threads = tree.forum + "/MES00.THR";
  std::string data = tree.forum + "/MES00.THD";
  ASSERT_EQ(runProgram(programPath("tabulo"), {"-tm -I" + tree.mes00 + " -O" + list}).status, 0);
  ASSERT_EQ(
      runProgram(programPath("threadix"), {list, threads, data, tree.dir.path() + "/"}).status, 0);
  std::vector<Range> records = dataRecords(data);
  std::string log = readFile(tree.mes00);
  for (std::size_t lineNumber : {2u, 3u, 9u}) {
    const Range& range = records[lineNumber - 2];
    RunResult printed = runProgram(
        programPath("mesview"), {"--print", threads, std::to_string(lineNumber)}, tree.options());
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out,
              withoutCarriageReturns(utf8Of(log.substr(range.start, range.end - range.start))))
        << "line " << lineNumber;
  }
}

TEST(MesviewPrint, WhatDoesNotPointAtAMessageIsRefused) {
  Tree tree;
  writeFile(tree.dir.file("L.LST"), testsupport::kHeaderListFirstLine +
                                        "00000000 00001       ABC01234 t\r\n" +
                                        testsupport::closingLine(10));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {{"--print", tree.mes00, "1"},
       1,
       "mesview: " + tree.mes00 + ": no message begins at offset 1\r\n"},
      {{"--print", tree.dir.file("NONE.LOG"), "0"},
       1,
       "mesview: " + tree.dir.file("NONE.LOG") + ": no such file\r\n"},
      {{"--print", tree.mes00, "12x"}, 2, ""},
      {{"--print", tree.dir.file("L.LST"), "2"},
       1,
       "mesview: " + tree.dir.file("L.LST") +
           ": which log is it a list of? name it: mesview --print LIST LINE LOG\r\n"},
      {{"--print", tree.dir.file("L.LST"), "1", tree.mes00},
       1,
       "mesview: " + tree.dir.file("L.LST") + ": line 1 is no message line of the list\r\n"},
      {{"--print", tree.mes00}, 2, ""},
  };
  for (const Case& c : cases) {
    RunResult result = runProgram(programPath("mesview"), c.args, tree.options());
    EXPECT_EQ(result.status, c.status) << c.args.back();
    EXPECT_EQ(result.out, "");
    if (!c.error.empty())
      EXPECT_EQ(result.err, c.error);
    else
      EXPECT_NE(result.err.find("mesview: --print: give a list"), std::string::npos) << result.err;
  }
}

TEST(MesviewProgram, HelpVersionAndNoTerminal) {
  RunResult help = runProgram(programPath("mesview"), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: mesview [directory]\r\n", 0), 0u);
  RunResult version = runProgram(programPath("mesview"), {"--version"});
  EXPECT_EQ(version.out, "mesview 1.0\r\n");
  RunResult unknown = runProgram(programPath("mesview"), {"--colour"});
  EXPECT_EQ(unknown.status, 2);
  RunResult pipe = runProgram(programPath("mesview"), {"."});
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err,
            "mesview: terminal: the browser needs a terminal; for scripts use mesview --print\r\n");
}

// The road on the screen: the area list with summaries, a log's header list, its threads, a
// message in UTF-8, and two marked threads copied with their replies.
TEST(MesviewScreens, BrowseReadMarkAndCopyWithReplies) {
  Tree tree;
  Tmux tmux(tree, {tree.root});
  ASSERT_TRUE(tmux.available()) << "tmux is needed for these tests (Debian package tmux)";

  // The area list: the subdirectory, the log beside it and its summary.
  ASSERT_TRUE(tmux.waitFor("TOP.LOG")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("FORUM1/"), std::string::npos);
  EXPECT_NE(tmux.screen().find(summaryOf(tree.root + "/TOP.LOG")), std::string::npos)
      << tmux.screen();
  tmux.keys({"j", "Enter"});
  ASSERT_TRUE(tmux.waitFor("MES01.LOG")) << tmux.screen();
  EXPECT_NE(tmux.screen().find(summaryOf(tree.mes00)), std::string::npos) << tmux.screen();
  EXPECT_NE(tmux.screen().find(summaryOf(tree.mes01)), std::string::npos) << tmux.screen();

  // The header list: each line of the library's list from its mark column, converted.
  tmux.keys({"j", "Enter"});
  ASSERT_TRUE(tmux.waitFor("header list")) << tmux.screen();
  std::vector<std::string> headerLines = linesOf(readFile(cachedFile(tree, tree.mes00, ".LST")));
  ASSERT_EQ(headerLines.size(), 16u);  // first line, 14 messages, closing line
  std::vector<std::string> screen = linesOf(tmux.screen());
  for (std::size_t i = 1; i <= 14; ++i)
    EXPECT_EQ(screen[i], (i == 1 ? ">" : " ") + rightTrimmed(utf8Of(headerLines[i].substr(8))))
        << i;

  // The thread view: the tree cells line up, two columns each.
  tmux.keys({"t"});
  ASSERT_TRUE(tmux.waitFor("threads")) << tmux.screen();
  std::string threadListPath = cachedFile(tree, tree.mes00, ".THR");
  std::string dataPath = cachedFile(tree, tree.mes00, ".THD");
  std::vector<std::string> threadLines = linesOf(readFile(threadListPath));
  std::vector<Range> records = dataRecords(dataPath);
  ASSERT_EQ(records.size(), 14u);
  screen = linesOf(tmux.screen());
  for (std::size_t i = 1; i <= 14; ++i) {
    std::string expected = utf8Of(threadLines[i]);
    // "├" "└" get a "─", "│" a space, as the cells are one column wide in this locale.
    for (const auto& [cell, shown] : std::vector<std::pair<std::string, std::string>>{
             {"\xE2\x94\x9C", "\xE2\x94\x9C\xE2\x94\x80"},
             {"\xE2\x94\x94", "\xE2\x94\x94\xE2\x94\x80"},
             {"\xE2\x94\x82", "\xE2\x94\x82 "}}) {
      for (std::size_t at = expected.find(cell); at != std::string::npos;
           at = expected.find(cell, at + shown.size()))
        expected.replace(at, cell.size(), shown);
    }
    EXPECT_EQ(screen[i], (i == 1 ? ">" : " ") + rightTrimmed(expected)) << i;
  }

  // Enter: the first message's body in UTF-8.
  std::string log = readFile(tree.mes00);
  std::vector<std::string> body =
      linesOf(utf8Of(log.substr(records[0].start, records[0].end - records[0].start)));
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("message 1/14")) << tmux.screen();
  screen = linesOf(tmux.screen());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(screen[i + 1], body[i]) << i;
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.waitFor("threads")) << tmux.screen();

  // Mark the first thread start and the last thread start that has replies, then S.
  std::size_t second = 0;
  for (std::size_t i = records.size() - 1; i > 0; --i) {
    if (records[i].level == 0 && i + 1 < records.size() && records[i + 1].level > 0) {
      second = i;
      break;
    }
  }
  ASSERT_GT(second, 0u);
  tmux.keys({"c"});
  for (std::size_t i = 1; i < second; ++i) tmux.keys({"j"});
  tmux.keys({"c"});
  ASSERT_TRUE(tmux.waitFor("marked C:2")) << tmux.screen();
  std::string saved = tree.dir.file("SAVED FILE.MES");
  tmux.keys({"S"});
  ASSERT_TRUE(tmux.waitFor("with replies to file:")) << tmux.screen();
  tmux.keys({"C-u"});
  tmux.keys({saved}, true);
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("mescopy -CC to " + saved + ": done")) << tmux.screen();

  // The marks are in column 0 of the thread list, as an editor would leave them.
  std::vector<std::string> marked = threadLines;
  marked[1][0] = 'C';
  marked[second + 1][0] = 'C';
  std::string expectedList;
  for (const std::string& line : marked) expectedList += line + "\r\n";
  EXPECT_EQ(readFile(threadListPath), expectedList);

  // The file holds exactly the two messages and all their replies, in log order.
  std::vector<Range> chosen;
  for (std::size_t root : {std::size_t{0}, second}) {
    chosen.push_back(records[root]);
    for (std::size_t i = root + 1; i < records.size() && records[i].level > records[root].level;
         ++i)
      chosen.push_back(records[i]);
  }
  ASSERT_GT(chosen.size(), 3u);
  std::sort(chosen.begin(), chosen.end(),
            [](const Range& a, const Range& b) { return a.start < b.start; });
  std::string expected;
  for (const Range& range : chosen) expected += log.substr(range.start, range.end - range.start);
  EXPECT_EQ(readFile(saved), expected);
  EXPECT_EQ(readFile(tree.mes00), log);  // the log itself is left alone

  tmux.keys({"q"});
  ASSERT_TRUE(tmux.waitFor("MES01.LOG")) << tmux.screen();
  tmux.keys({"q"});
}

// Marks carried from the thread view into the header list by markmove, then the log written
// without the message marked D by mescopy, after a question that names the count; a resize
// redraws the screen at its new size.
TEST(MesviewScreens, CarryMarksThenRemoveTheMarkedMessageThroughTheTools) {
  Tree tree;
  Tmux tmux(tree, {tree.forum});
  ASSERT_TRUE(tmux.available()) << "tmux is needed for these tests (Debian package tmux)";
  ASSERT_TRUE(tmux.waitFor("MES00.LOG")) << tmux.screen();
  tmux.keys({"j", "Enter"});
  ASSERT_TRUE(tmux.waitFor("header list")) << tmux.screen();
  std::string headerPath = cachedFile(tree, tree.mes00, ".LST");
  std::vector<Range> records = dataRecords(cachedFile(tree, tree.mes00, ".THD"));
  std::vector<std::string> threadData = linesOf(readFile(cachedFile(tree, tree.mes00, ".THD")));
  std::string headerBefore = readFile(headerPath);

  tmux.keys({"t"});
  ASSERT_TRUE(tmux.waitFor("threads")) << tmux.screen();
  tmux.keys({"j", "d"});
  ASSERT_TRUE(tmux.waitFor("marked C:0 D:1")) << tmux.screen();
  tmux.keys({"M"});
  ASSERT_TRUE(tmux.waitFor("header list")) << tmux.screen();
  ASSERT_TRUE(tmux.waitFor("markmove -M (thread marks into the header list): done"))
      << tmux.screen();
  // The D sits in column 8 of the header line the data file names, nothing else changed.
  std::size_t headerIndex = std::stoul(threadData[2].substr(18, 5));
  std::vector<std::string> headerLines = linesOf(headerBefore);
  headerLines[headerIndex + 1][8] = 'D';
  std::string expectedList;
  for (const std::string& line : headerLines) expectedList += line + "\r\n";
  EXPECT_EQ(readFile(headerPath), expectedList);

  tmux.resize(80, 30);
  ASSERT_TRUE(tmux.waitFor("marked C:0 D:1")) << tmux.screen();
  std::vector<std::string> screen = linesOf(tmux.screen());
  EXPECT_EQ(screen.size(), 30u);
  EXPECT_EQ(screen.back().substr(0, 7), "q:back ");

  std::string log = readFile(tree.mes00);
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.waitFor("write MES00.LOG without the 1 message marked D? (y/n)"))
      << tmux.screen();
  tmux.keys({"y"});
  ASSERT_TRUE(tmux.waitFor("13 messages")) << tmux.screen();
  const Range& removed = records[1];
  EXPECT_EQ(readFile(tree.mes00), log.substr(0, removed.start) + log.substr(removed.end));
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.waitFor("MES01.LOG")) << tmux.screen();
  EXPECT_NE(tmux.screen().find(summaryOf(tree.mes00)), std::string::npos) << tmux.screen();
  tmux.keys({"q"});
}

// A: the log aged by logfold with its configuration, after its preview (when logfold has
// one) and a question; the lists are made again for what stays.
TEST(MesviewScreens, AgeingGoesThroughLogfoldAndItsConfiguration) {
  Tree tree;
  std::string configuration = tree.dir.file("logfold.CFG");
  writeFile(configuration, "ALL=C10\r\n");
  Tmux tmux(tree, {tree.forum}, {{"LOGFOLD_CFG", configuration}});
  ASSERT_TRUE(tmux.available()) << "tmux is needed for these tests (Debian package tmux)";
  ASSERT_TRUE(tmux.waitFor("MES00.LOG")) << tmux.screen();
  tmux.keys({"j", "Enter"});
  ASSERT_TRUE(tmux.waitFor("14 messages")) << tmux.screen();
  std::string log = readFile(tree.mes00);
  tmux.keys({"A"});
  ASSERT_TRUE(tmux.waitFor("would do", "(y/n)")) << tmux.screen();
  if (tmux.screen().find("would do") != std::string::npos) {
    EXPECT_EQ(readFile(tree.mes00), log);  // the preview changed nothing
    tmux.keys({"q"});
  }
  ASSERT_TRUE(tmux.waitFor("age MES00.LOG into MES00.ALL by the logfold configuration now? (y/n)"))
      << tmux.screen();
  tmux.keys({"y"});
  ASSERT_TRUE(tmux.waitFor("10 messages")) << tmux.screen();
  EXPECT_TRUE(testsupport::fileExists(tree.forum + "/MES00.ALL"));
  EXPECT_NE(readFile(tree.mes00), log);
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.waitFor("MES00.ALL")) << tmux.screen();
  tmux.keys({"q"});
}

}  // namespace
