// Whole-program tests of the threadix driver: the command line, the work files, and the exit
// status of every way a run can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "list_fixtures.h"
#include "support/file_checks.h"

namespace threadix_test {
namespace {

// Runs the threadix program as a child process and checks its exit status, its two output streams
// and the names left in its directory. someMessages makes numbered messages, plainList turns them
// into header list bytes, and Workspace writes those to LIST.TXT in a temporary directory and
// supplies the four usual arguments. Failure tests commonly compare the remaining names with
// LIST.TXT alone, so a helper file put in that directory has to be counted in the expected names.
// Later tests make single writes and reads fail, through runWithFault or under strace, and expect
// the same clean directory.
const std::string kUsage = "threadix(v1.80) -Sort nothing ,max6550";

// Empty lines are kept, and a final line feed adds no empty last line: "a\n\nb\n" gives "a", "",
// "b". A last line without a line feed is still returned.
std::vector<std::string> splitLinesLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Numbers run from 1 to count. From 6 on, each multiple of 3 replies to the number two below it: 6
// to 4, 9 to 7, 12 to 10. Those parents are never multiples of 3 themselves, so a thread has at
// most two messages. The fixed seed gives the same shuffled order on each call, which lets a run
// be repeated on identical input.
std::vector<Message> someMessages(std::uint32_t count, bool shuffled = false) {
  std::vector<Message> messages;
  for (std::uint32_t n = 1; n <= count; ++n) {
    Message message;
    message.number = n;
    message.reply = n > 3 && n % 3 == 0 ? n - 2 : 0;
    messages.push_back(message);
  }
  if (shuffled)
    std::shuffle(messages.begin(), messages.end(), std::mt19937(3));
  return messages;
}

// dir has to stay the first member: members are initialized in declaration order, and the
// initializers of the four paths below call it.
struct Workspace {
  testsupport::TempDir dir;
  std::string list = dir.file("LIST.TXT");
  std::string threads = dir.file("THREAD.TXT");
  std::string data = dir.file("THREAD.DAT");
  // The program puts this text directly before its work file names, so the slash at the end is
  // what places them inside the directory.
  std::string folder = dir.path() + "/";

  explicit Workspace(const std::string& listBytes) { testsupport::writeFile(list, listBytes); }
  std::vector<std::string> args() const { return {list, threads, data, folder}; }
  testsupport::RunResult run(const std::vector<std::string>& args) const {
    return testsupport::runProgram(testsupport::programPath("threadix"), args);
  }
  std::vector<std::string> names() const { return checks::namesIn(dir.path()); }
};

// Four or five arguments are accepted after an optional switch, so the cases give 0, 3 and 6
// without a switch and 3 and 6 after -S.
TEST(ThreadixDriver, WrongArgumentCountsPrintTheUsageText) {
  Workspace space(plainList(someMessages(2)));
  std::vector<std::vector<std::string>> cases = {
      {},
      {space.list, space.threads, space.data},
      {space.list, space.threads, space.data, space.folder, "1", "extra"},
      {"-S", space.list, space.threads, space.data},
      {"-S", space.list, space.threads, space.data, space.folder, "1", "extra"},
  };
  for (const auto& args : cases) {
    testsupport::RunResult result = space.run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kUsage);
    // The count in the message leaves the switch out: -S with three paths is reported as 3. The
    // test for an empty list comes first because args[0] does not exist there.
    std::size_t count = args.empty() || args[0] != "-S" ? args.size() : args.size() - 1;
    EXPECT_EQ(result.err, "threadix: command line: " + std::to_string(count) +
                              " arguments; give headerlist threadlist datafile workfolder "
                              "[threadnumber], after the switch if any (see threadix --help)\r\n");
    // The count is refused before an output is created, even where the paths given are usable.
    EXPECT_EQ(space.names(), std::vector<std::string>{"LIST.TXT"});
  }
}

TEST(ThreadixDriver, AFirstArgumentBeginningWithASlashIsAPath) {
  Workspace space(plainList(someMessages(4)));
  std::vector<std::string> args = space.args();
  args.push_back("4");  // five arguments: the fifth is the thread number
  // The test means nothing unless the list's path is absolute, so that is checked before the run.
  ASSERT_EQ(args[0].front(), '/');
  testsupport::RunResult result = space.run(args);
  EXPECT_EQ(result.status, 0);
  // Message 4 has no reply in a list of four messages, so its thread is one line after the
  // instruction line.
  EXPECT_EQ(splitLines(testsupport::readFile(space.threads)).size(), 2u);
}

TEST(ThreadixDriver, CompletedRunLeavesNoWorkFiles) {
  // 5000 messages are more than fit in memory, so this run needs its spill file as well as its
  // walk file.
  Workspace space(plainList(someMessages(5000, true)));
  // The work files have no names: files that merely carry the old fixed names are a user's,
  // neither read nor removed.
  testsupport::writeFile(space.dir.file("_TMP_T.DAT"), std::string(100000, '\x07'));
  testsupport::writeFile(space.dir.file("_TMP_A.DAT"), std::string(100000, '\x01'));
  testsupport::RunResult result = space.run(space.args());
  EXPECT_EQ(result.status, 0);
  // Besides the list and the two files the test wrote itself, just the two outputs may be there.
  EXPECT_EQ(space.names(), (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT",
                                                     "_TMP_A.DAT", "_TMP_T.DAT"}));
  EXPECT_EQ(testsupport::readFile(space.dir.file("_TMP_T.DAT")), std::string(100000, '\x07'));
  EXPECT_EQ(testsupport::readFile(space.dir.file("_TMP_A.DAT")), std::string(100000, '\x01'));
  // One instruction line and one line for each of the 5000 messages.
  EXPECT_EQ(splitLines(testsupport::readFile(space.threads)).size(), 5001u);
}

TEST(ThreadixDriver, WorkFolderIsAPrefixPutBeforeTheWorkFileNames) {
  Workspace space(plainList(someMessages(3)));
  std::vector<std::string> args = space.args();
  // With the slash, the prefix names a directory that does not exist. The message gives the folder
  // without that slash.
  args[3] = space.dir.file("missing/");
  testsupport::RunResult missing = space.run(args);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "threadix: work folder " + space.dir.file("missing") +
                             ": No such file or directory\r\n");
  args[3] = space.dir.file("missing");  // no separator: work files named missing_TMP_T.DAT
  EXPECT_EQ(space.run(args).status, 0);
  EXPECT_EQ(space.names(), (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

TEST(ThreadixDriver, ExistingOutputsAreReplaced) {
  Workspace space(plainList(someMessages(2)));
  // The old contents are far longer than the new ones, so a file that was overwritten but not
  // shortened would fail the size checks below.
  testsupport::writeFile(space.threads, std::string(5000, 'x'));
  testsupport::writeFile(space.data, std::string(5000, 'y'));
  ASSERT_EQ(space.run(space.args()).status, 0);
  EXPECT_EQ(splitLines(testsupport::readFile(space.threads)).size(), 3u);
  // The data file opens with an empty line of 2 bytes. Each record has fields of 8, 8, 5 and 3
  // digits, three spaces and CR LF, which makes 29 bytes.
  EXPECT_EQ(testsupport::readFile(space.data).size(), 2u + 2 * 29u);
}

// Every failure: status 1, one line on standard error that names the file and says why (the
// system's reason where a call of the system failed), and no file left behind.
TEST(ThreadixDriver, FailuresEndWithStatus1AndOneLineNamingTheFile) {
  struct Case {
    const char* what;
    std::string list;
    // The index follows Workspace::args: 0 is the header list, 1 the thread list, 2 the data file
    // and 3 the work folder.
    int argument;  // which argument to replace (-1: none)
    std::string replacement;
    std::string named;    // the file the line names: "" for the replaced argument
    std::string message;  // after "threadix: " and the file's path
  };
  std::string good = plainList(someMessages(3));
  // 4000 bytes push the good header lines past the first 2992 bytes, where the program looks for
  // one.
  std::string preamble(4000, 'p');
  // A message log given in place of its header list.
  std::string log = "001/001   XYZ98765  Hello again\r\n 01      26/10/21 08:06\r\ntext\r\n";
  const std::string notRegular =
      ": not a regular file (a device, FIFO, socket or directory); refused";
  const std::string notAList = ": not a header list (no header line in its first 2992 bytes; ";
  // A case with an empty named field must replace an argument, since the name is then taken from
  // that argument. In the program case the literal is split after \x7f because E is a hex digit
  // and would join the escape, and the length 9 keeps the two zero bytes at the end.
  std::vector<Case> cases = {
      {"missing header list", good, 0, "NO-SUCH-LIST", "", ": No such file or directory"},
      {"header list in a missing folder", good, 0, "none/LIST.TXT", "",
       ": No such file or directory"},
      {"header list below a file", good, 0, "LIST.TXT/LIST.TXT", "", ": Not a directory"},
      {"header list is a directory", good, 0, ".", "", notRegular},
      {"a log for a list", log, -1, "", "LIST.TXT",
       notAList + "it begins \"001/001   XYZ98765  Hell...\")"},
      {"no header line", preamble + "\r\n" + good, -1, "", "LIST.TXT",
       notAList + "it begins \"pppppppppppppppppppppppp...\")"},
      {"a short text", "hello\r\n", -1, "", "LIST.TXT", notAList + "it begins \"hello\")"},
      {"a program",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0",
                   9),
       -1, "", "LIST.TXT", notAList + "it begins with the byte 0x7F)"},
      {"empty header list", "", -1, "", "LIST.TXT", ": not a header list (it is empty)"},
      {"thread list cannot be created", good, 1, "missing/THREAD.TXT", "",
       ": cannot be opened: No such file or directory"},
      {"data file cannot be created", good, 2, "missing/THREAD.DAT", "",
       ": cannot be opened: No such file or directory"},
      {"thread list is a directory", good, 1, "sub", "", notRegular},
      {"data file is a device", good, 2, "/dev/full", "", notRegular},
      {"missing work folder", good, 3, "missing/", "work folder missing",
       ": No such file or directory"},
      {"work folder is a file", good, 3, "LIST.TXT/", "work folder LIST.TXT", ": Not a directory"},
  };
  for (const Case& c : cases) {
    Workspace space(c.list);
    // This directory serves the case that gives a directory as the thread list. It is made for all
    // cases, so it also stands in the names expected at the end.
    std::filesystem::create_directory(space.dir.file("sub"));
    std::vector<std::string> args = space.args();
    // Replacements are taken relative to the case's own workspace, except absolute ones such as
    // /dev/full, which go in unchanged.
    if (c.argument >= 0)
      args[static_cast<std::size_t>(c.argument)] =
          c.replacement.starts_with("/") ? c.replacement : space.dir.file(c.replacement);
    // The prefix "work folder " is 12 characters long, so substr(12) leaves the bare name, to
    // which the workspace path is added. The folder cases give their name separately because the
    // message drops the slash the argument ends with.
    std::string named = c.named.empty() ? args[static_cast<std::size_t>(c.argument)]
                        : c.named.starts_with("work folder ")
                            ? "work folder " + space.dir.file(c.named.substr(12))
                            : space.dir.file(c.named);
    testsupport::RunResult result = space.run(args);
    EXPECT_EQ(result.status, 1) << c.what;
    // These failures leave standard output empty, unlike a wrong argument count, which prints the
    // usage text there.
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.err, "threadix: " + named + c.message + "\r\n") << c.what;
    EXPECT_EQ(space.names(), (std::vector<std::string>{"LIST.TXT", "sub"})) << c.what;
  }
}

// A read or write that fails halfway: the line names the file and gives the system's reason.
TEST(ThreadixDriver, AFailedReadOrWriteNamesTheFileAndTheSystemsReason) {
  struct Case {
    const char* what;
    std::uint32_t messages;  // beyond 4095 the spill file is written first
    // Writes are counted from 1 over the whole run. With three messages the walk file is written
    // first, then the data file, then the thread list, so a change in that order or in the
    // buffering moves these numbers.
    int k;                   // the write that fails
    std::string named;       // "list", "threads", "data" or "folder"
    std::string message;
  };
  const std::string full = "No space left on device";
  std::vector<Case> cases = {
      {"spill file", 5000, 1, "folder", ": " + full},
      {"walk file", 3, 1, "folder", ": " + full},
      {"data file", 3, 2, "data", ": could not be written: " + full + "; the file is as it was"},
      {"thread list", 3, 3, "threads",
       ": could not be written: " + full + "; the file is as it was"},
  };
  for (const Case& c : cases) {
    Workspace space(plainList(someMessages(c.messages)));
    bool injected = false;
    testsupport::RunResult result = testsupport::runWithFault(testsupport::programPath("threadix"),
                                                              space.args(), "write", c.k, injected);
    // Without this check a k beyond the last write would let the run succeed and hide that the
    // fault was never met.
    ASSERT_TRUE(injected) << c.what;
    std::string named = c.named == "folder" ? "work folder " + space.dir.path()
                        : c.named == "data" ? space.data
                                            : space.threads;
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.err, "threadix: " + named + c.message + "\r\n") << c.what;
    // This holds for the third write too: when the thread list fails, the data file written before
    // it must not remain.
    EXPECT_EQ(space.names(), std::vector<std::string>{"LIST.TXT"}) << c.what;
  }
  // The skip comes after the loop so that the write cases, which do not use this check, still run
  // where strace is absent.
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  Workspace space(plainList(someMessages(3)));
  bool reached = false;
  testsupport::RunResult result =
      checks::runInjected(testsupport::programPath("threadix"), space.args(),
                          {"read:error=EIO:when=1"}, reached, space.list);
  ASSERT_TRUE(reached);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "threadix: " + space.list + ": cannot be read: Input/output error\r\n");
  EXPECT_EQ(space.names(), std::vector<std::string>{"LIST.TXT"});
}

TEST(ThreadixDriver, TooLongAListIsRefusedBeforeAnyOutput) {
  std::string list = listFirstLine() + plainListLine(0, someMessages(1)[0]);
  // The 99,999 filler lines put the second header line exactly 100,000 lines after the first, one
  // digit more than the data file's five-digit line index can hold.
  for (int i = 0; i < 99999; ++i) list += "-\r\n";
  list += plainListLine(100, someMessages(2)[1]) + listClosingLine(200);
  Workspace space(list);
  testsupport::RunResult result = space.run(space.args());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("threadix:"), std::string::npos);
  EXPECT_EQ(space.names(), std::vector<std::string>{"LIST.TXT"});
}

TEST(ThreadixDriver, OffsetsBeyondEightDigitsAreRefusedBeforeAnyOutput) {
  // A message file of 100,000,000 bytes or more: the data file's eight-digit fields would cut
  // the offsets, also when only the closing line carries one.
  std::vector<Message> messages = someMessages(2);
  std::string start = listFirstLine() + plainListLine(99999000, messages[0]);
  // The first variant has a nine-digit offset on a header line and on the closing line, the second
  // on the closing line alone. The starting offset 99999000 still fits in eight digits.
  for (std::string rest : {plainListLine(100000500, messages[1]) + listClosingLine(100001000),
                           listClosingLine(100000500)}) {
    Workspace space(start + rest);
    testsupport::RunResult result = space.run(space.args());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("more than eight digits"), std::string::npos);
    EXPECT_EQ(space.names(), std::vector<std::string>{"LIST.TXT"});
  }
}

TEST(ThreadixDriver, AnOutputThatIsTheHeaderListIsRefused) {
  std::string list = plainList(someMessages(3));
  Workspace space(list);
  // The link gives the list a second name, so the second case passes only if the program compares
  // the files themselves and not just the path texts.
  ASSERT_EQ(::symlink(space.list.c_str(), space.dir.file("ALIAS").c_str()), 0);
  for (auto args : {std::vector<std::string>{space.list, space.list, space.data, space.folder},
                    std::vector<std::string>{space.list, space.threads, space.dir.file("ALIAS"),
                                             space.folder}}) {
    testsupport::RunResult result = space.run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("must not be the header list"), std::string::npos);
    // The list has to keep its bytes, since opening it as an output could already have emptied it.
    EXPECT_EQ(testsupport::readFile(space.list), list);
    EXPECT_FALSE(testsupport::fileExists(space.threads));
  }
}

// Reads of the program, in order, from a trace of `strace -e trace=read`.
std::vector<std::string> tracedReads(const std::string& trace) {
  std::vector<std::string> reads;
  for (const std::string& line : splitLinesLf(trace)) {
    // With -f strace may put a process id before the call, hence the two forms. A line such as
    // "<... read resumed>" matches neither, so a read whose trace is split over two lines is
    // counted once.
    if (line.find(" read(") != std::string::npos || line.rfind("read(", 0) == 0)
      reads.push_back(line);
  }
  return reads;
}

TEST(ThreadixDriver, EveryFailedReadEndsWithStatus1) {
  const std::string strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace))
    GTEST_SKIP() << "strace is not installed";
  // Shuffled and beyond 4607 headers, so that the sort reads the spill file; one thread of
  // two messages keeps the writer's reads few.
  std::string list = plainList(someMessages(4700, true));
  // The reference run is not disturbed. It serves to count the reads, so the later runs must use
  // the same list bytes and the same arguments for their numbers to match.
  Workspace reference(list);
  std::string trace = reference.dir.file("trace");
  // A sanitized build cannot look for leaks under a tracer.
  testsupport::RunOptions traced;
  traced.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  std::vector<std::string> prefix = {"-f", "-o", trace, "-e", "trace=read"};
  std::vector<std::string> args = prefix;
  args.push_back(testsupport::programPath("threadix"));
  for (const std::string& arg : reference.args()) args.push_back(arg);
  // Message 6 replies to 4, so this thread has the two messages mentioned above.
  args.push_back("4");
  ASSERT_EQ(testsupport::runProgram(strace, args, traced).status, 0);
  std::vector<std::string> reads = tracedReads(testsupport::readFile(trace));
  // The program's own reads begin with the first block of the header list; before it the
  // loader reads the libraries.
  std::size_t first = 0;
  while (first < reads.size() && reads[first].find(", 65536)") == std::string::npos) ++first;
  ASSERT_LT(first, reads.size());
  // Each read costs one more run of the program under strace, so this bound keeps the test's time
  // in check.
  ASSERT_LT(reads.size() - first, 400u);
  int failures = 0;
  // strace counts calls from 1 while reads is indexed from 0: if first is 12, the first fault goes
  // to read 13.
  for (std::size_t k = first + 1; k <= reads.size(); ++k) {
    Workspace space(list);
    // The trace lies beside the workspace directory, not in it, so that the names check below sees
    // just what the program left.
    std::string faultTrace = space.dir.path() + "-trace";
    std::vector<std::string> faultArgs = {"-f",
                                          "-o",
                                          faultTrace,
                                          "-e",
                                          "trace=read",
                                          "-e",
                                          "inject=read:error=EIO:when=" + std::to_string(k)};
    faultArgs.push_back(testsupport::programPath("threadix"));
    for (const std::string& arg : space.args()) faultArgs.push_back(arg);
    faultArgs.push_back("4");
    testsupport::RunResult result = testsupport::runProgram(strace, faultArgs, traced);
    // From here to the end of the loop body, traced is the trace text and no longer the run
    // options passed in the line above.
    std::string traced = testsupport::readFile(faultTrace);
    // The file is outside the workspace, so it is removed here, before an assertion can leave the
    // test.
    std::filesystem::remove(faultTrace);
    // The mark shows that read k took place and was made to fail. Otherwise a status of 0 would
    // say nothing about error handling.
    ASSERT_NE(traced.find("(INJECTED)"), std::string::npos) << "read " << k;
    ++failures;
    EXPECT_EQ(result.status, 1) << "read " << k;
    EXPECT_EQ(space.names(), std::vector<std::string>{"LIST.TXT"}) << "read " << k;
  }
  // Guards against a loop that covered next to nothing, for instance because the starting read was
  // found too late.
  EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace threadix_test
