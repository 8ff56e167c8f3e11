// How mescopy treats the files it writes when a user is careless or busy: a capture appending
// to the log it rewrites, two runs at once, links, modes, devices and FIFOs, closed standard
// descriptors, one file named twice, and runs killed in the middle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using fixtures::Log;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

RunResult mescopy(const std::vector<std::string>& args) {
  return testsupport::runProgram(programPath("mescopy"), args);
}

std::string messages(const Log& log, const std::vector<std::size_t>& indexes) {
  std::string text;
  for (std::size_t i : indexes) text += log.messages[i];
  return text;
}

const std::string kPreamble = "Welcome to the host\r\n";

struct Files {
  TempDir dir;
  std::string title = dir.file("LIST.TXT");
  std::string mes = dir.file("MES00.LOG");
  std::string out = dir.file("NEW.LOG");
  std::string data = dir.file("THREAD.DAT");
  Log log = fixtures::fourMessages();

  // The MES File, and a header list with the given marks.
  explicit Files(const std::string& marks = " D  ") {
    writeFile(mes, log.text);
    writeFile(title, fixtures::headerList(log, marks));
  }
};

// ---- a capture appending to the MES File while -DN rewrites it ----

// One captured message; "@@@@@" becomes its sequence number.
const std::string kCaptured =
    "@@@@@/999   ABC01234  CAPTURE           Captured\r\n 01    26/12/10 10:30\r\n"
    "captured body @@@@@\r\n \x08\r\n";
constexpr int kCapturedCount = 120;

std::string capturedBody(int number) {
  return "captured body " + fixtures::fiveDigits(static_cast<std::uint64_t>(number)) + "\r\n";
}

void waitForText(const std::string& path, const std::string& text) {
  for (int round = 0; round < 100000 && readFile(path).find(text) == std::string::npos; ++round)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// A failed run is only acceptable when it says that a capture was going on: found when the run
// began (3) or before its commit (4).
void expectFailureSaysWhy(const RunResult& result, const std::string& mes) {
  if (result.status == 0)
    return;
  EXPECT_TRUE(result.status == 3 || result.status == 4) << result.status;
  EXPECT_EQ(result.err,
            "mescopy: " + mes +
                ": being written by another program; run again when the capture has ended\r\n");
}

class MescopyCapture : public ::testing::TestWithParam<const char*> {};

TEST_P(MescopyCapture, NoMessageIsLostWhileTheLogIsRewritten) {
  Files f;
  std::string messageFile = f.dir.file("captured.txt");
  writeFile(messageFile, kCaptured);
  std::string unmarked = f.dir.file("UNMARKED.TXT");
  writeFile(unmarked, fixtures::headerList(f.log, "    "));
  testsupport::BackgroundProgram capture = testsupport::startProgram(
      testsupport::testProgramPath("capture_appender"),
      {GetParam(), f.mes, messageFile, std::to_string(kCapturedCount), "2000"});
  waitForText(f.mes, capturedBody(1));
  // Once with the second message marked, then rewriting the whole log again and again while the
  // capture goes on.
  RunResult marked = mescopy({"-DN", f.title, f.mes, f.mes});
  expectFailureSaysWhy(marked, f.mes);
  int rewrites = 0;
  for (; rewrites < 400 && readFile(f.mes).find(capturedBody(kCapturedCount)) == std::string::npos;
       ++rewrites) {
    RunResult again = mescopy({"-DN", unmarked, f.mes, f.mes});
    expectFailureSaysWhy(again, f.mes);
  }
  RunResult captured = testsupport::waitProgram(capture);
  EXPECT_EQ(captured.status, 0) << captured.err;
  EXPECT_GT(rewrites, 0);
  std::string now = readFile(f.mes);
  EXPECT_EQ(now.substr(0, kPreamble.size()), kPreamble);
  for (std::size_t i : {0u, 2u, 3u})
    EXPECT_EQ(checks::occurrences(now, f.log.messages[i]), 1u) << "message " << i;
  EXPECT_EQ(checks::occurrences(now, f.log.messages[1]), marked.status == 0 ? 0u : 1u);
  for (int number = 1; number <= kCapturedCount; ++number)
    EXPECT_EQ(checks::occurrences(now, capturedBody(number)), 1u) << "captured " << number;
  EXPECT_EQ(checks::workFilesIn(f.dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(MescopyCaptures, MescopyCapture, ::testing::Values("reopen", "hold"));

// ---- two runs of -DN on one log at once ----

// Holds an exclusive lock on a file, as a run of the suite does.
struct HeldLock {
  int descriptor;
  explicit HeldLock(const std::string& path)
      : descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    ::flock(descriptor, LOCK_EX);
  }
  ~HeldLock() { ::close(descriptor); }
};

// How many other processes hold at least `count` descriptors on the file at path.
int processesHolding(const std::string& path, int count) {
  int processes = 0;
  std::string self = std::to_string(::getpid());
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
      continue;
    int held = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", error)) {
      std::error_code unreadable;
      if (std::filesystem::read_symlink(fd.path(), unreadable).string() == path)
        ++held;
    }
    processes += held >= count ? 1 : 0;
  }
  return processes;
}

TEST(MescopyTwoRuns, OfOneLogAtOnceTheSecondRefusesAndNothingIsLost) {
  Files f;
  std::vector<RunResult> results;
  {
    // Both runs open the log, then wait for its lock; only then may the first go on, so the
    // second certainly holds the log as it was before the first replaced it.
    HeldLock lock(f.mes);
    testsupport::BackgroundProgram first =
        testsupport::startProgram(programPath("mescopy"), {"-DN", f.title, f.mes, f.mes});
    testsupport::BackgroundProgram second =
        testsupport::startProgram(programPath("mescopy"), {"-DN", f.title, f.mes, f.mes});
    for (int round = 0; round < 20000 && processesHolding(f.mes, 2) < 2; ++round)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(processesHolding(f.mes, 2), 2);
    ::flock(lock.descriptor, LOCK_UN);
    results.push_back(testsupport::waitProgram(first));
    results.push_back(testsupport::waitProgram(second));
  }
  int succeeded = 0;
  for (const RunResult& result : results) {
    if (result.status == 0) {
      ++succeeded;
      continue;
    }
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "mescopy: " + f.mes +
                              ": replaced by another run while this one waited; nothing was "
                              "changed (the list may no longer fit it)\r\n");
  }
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(readFile(f.mes), kPreamble + messages(f.log, {0, 2, 3}));
  EXPECT_EQ(checks::namesIn(f.dir.path()), (std::vector<std::string>{"LIST.TXT", "MES00.LOG"}));
}

// ---- links, modes, devices and FIFOs ----

TEST(MescopyOutputs, ALinkedOutputIsWrittenWhereItPointsAndTheLinkStays) {
  Files f;
  std::filesystem::create_directory(f.dir.file("real"));
  std::string real = f.dir.file("real/NEW.LOG");
  writeFile(real, "old\r\n");
  std::filesystem::create_symlink("real/NEW.LOG", f.out);
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.out}).status, 0);
  EXPECT_TRUE(checks::isSymlink(f.out));
  EXPECT_EQ(readFile(real), kPreamble + messages(f.log, {0, 2, 3}));
  writeFile(f.title, fixtures::headerList(f.log, "C   "));
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_TRUE(checks::isSymlink(f.out));
  EXPECT_EQ(readFile(real), kPreamble + messages(f.log, {0, 2, 3, 0}));
  // The MES File itself behind a link, rewritten in place.
  std::string linkedMes = f.dir.file("LINKED.LOG");
  std::filesystem::create_symlink("MES00.LOG", linkedMes);
  writeFile(f.title, fixtures::headerList(f.log, "D   "));
  ASSERT_EQ(mescopy({"-DN", f.title, linkedMes, linkedMes}).status, 0);
  EXPECT_TRUE(checks::isSymlink(linkedMes));
  EXPECT_EQ(readFile(f.mes), kPreamble + messages(f.log, {1, 2, 3}));
  EXPECT_EQ(checks::workFilesIn(f.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(checks::workFilesIn(f.dir.file("real")), std::vector<std::string>{});
}

// A New MES File in a directory named by the kanji 0x95 0x5C, whose second byte is the code
// of "\": -DN replaces it there, through a work file beside it, and nothing is left anywhere.
TEST(MescopyOutputs, AnOutputInADirectoryWithAJapaneseNameIsReplacedThere) {
  Files f;
  const std::string kanji = f.dir.file("\x95\x5C");
  std::filesystem::create_directory(kanji);
  std::string out = kanji + "/NEW.LOG";
  writeFile(out, "old\r\n");
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, out}).status, 0);
  EXPECT_EQ(readFile(out), kPreamble + messages(f.log, {0, 2, 3}));
  EXPECT_EQ(checks::namesIn(kanji), std::vector<std::string>{"NEW.LOG"});
  EXPECT_EQ(checks::workFilesIn(f.dir.path()), std::vector<std::string>{});
}

TEST(MescopyOutputs, APrivateFileStaysPrivate) {
  for (const char* switchText : {"-DN", "-CN"}) {
    Files f(" D C");
    writeFile(f.out, "old\r\n");
    std::filesystem::permissions(
        f.out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(mescopy({switchText, f.title, f.mes, f.out}).status, 0) << switchText;
    EXPECT_EQ(checks::modeOf(f.out), 0600u) << switchText;
  }
}

struct RefusedOutput {
  const char* name;
  const char* switchText;
  const char* output;  // "fifo", "hardlink" or a path
  const char* reason;
};

// The case as the test's name shows it.
void PrintTo(const RefusedOutput& c, std::ostream* out) {
  *out << c.name;
}

class MescopyRefusedOutputs : public ::testing::TestWithParam<RefusedOutput> {};

TEST_P(MescopyRefusedOutputs, AreRefusedBeforeAnythingIsWritten) {
  const RefusedOutput& c = GetParam();
  Files f;
  std::string output = c.output;
  if (output == "fifo") {
    output = f.dir.file("FIFO");
    checks::makeFifo(output);
  } else if (output == "hardlink") {
    output = f.out;
    writeFile(f.out, "old\r\n");
    std::filesystem::create_hard_link(f.out, f.dir.file("OTHER.LOG"));
  }
  std::vector<std::string> before = checks::namesIn(f.dir.path());
  RunResult result =
      checks::runBounded(programPath("mescopy"), {c.switchText, f.title, f.mes, output});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "mescopy: " + output + ": " + c.reason + "\r\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(checks::namesIn(f.dir.path()), before);
  EXPECT_EQ(readFile(f.mes), f.log.text);
  if (std::string(c.output) == "hardlink") {
    EXPECT_EQ(readFile(f.out), "old\r\n");
    EXPECT_EQ(readFile(f.dir.file("OTHER.LOG")), "old\r\n");
  }
}

const char* const kNotRegular = "not a regular file (a device, FIFO, socket or directory); refused";

INSTANTIATE_TEST_SUITE_P(
    MescopyOutputs, MescopyRefusedOutputs,
    ::testing::Values(RefusedOutput{"DeleteIntoAFullDevice", "-DN", "/dev/full", kNotRegular},
                      RefusedOutput{"CopyIntoAFullDevice", "-CN", "/dev/full", kNotRegular},
                      RefusedOutput{"DeleteIntoAFifo", "-DN", "fifo", kNotRegular},
                      RefusedOutput{"CopyIntoAFifo", "-CN", "fifo", kNotRegular},
                      RefusedOutput{"DeleteIntoADirectory", "-DN", "/tmp", kNotRegular},
                      RefusedOutput{
                          "DeleteIntoAHardLinkedFile", "-DN", "hardlink",
                          "has more than one name (hard links), which would keep the old text; "
                          "refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MescopyOutputs, AHardLinkedFileIsAppendedTo) {
  Files f("C   ");
  writeFile(f.out, "old\r\n");
  std::filesystem::create_hard_link(f.out, f.dir.file("OTHER.LOG"));
  ASSERT_EQ(mescopy({"-CN", f.title, f.mes, f.out}).status, 0);
  EXPECT_EQ(readFile(f.dir.file("OTHER.LOG")), "old\r\n" + messages(f.log, {0}));
}

TEST(MescopyInputs, FifosAndDirectoriesAreRefusedWithoutHanging) {
  Files f;
  auto thread = fixtures::threadFiles(f.log, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, " D  ");
  writeFile(f.data, thread.data);
  std::string fifo = f.dir.file("FIFO");
  checks::makeFifo(fifo);
  for (const std::string& odd : {fifo, f.dir.path()}) {
    std::vector<std::vector<std::string>> cases = {{"-DN", odd, f.mes, f.out},
                                                   {"-DN", f.title, odd, f.out},
                                                   {"-DT", f.title, f.mes, f.out, odd},
                                                   {"-CT", f.title, f.mes, f.out, odd}};
    for (const auto& args : cases) {
      RunResult result = checks::runBounded(programPath("mescopy"), args);
      EXPECT_EQ(result.status, 3) << args[0] << " " << odd;
      EXPECT_EQ(result.err, "mescopy: " + odd + ": " + kNotRegular + "\r\n");
      EXPECT_EQ(checks::namesIn(f.dir.path()),
                (std::vector<std::string>{"FIFO", "LIST.TXT", "MES00.LOG", "THREAD.DAT"}));
    }
  }
}

// ---- closed standard descriptors ----

TEST(MescopyDescriptors, ClosedStandardDescriptorsNeverReceiveAFile) {
  Files f("C D ");
  writeFile(f.out, "old\r\n");
  // A run that completes writes exactly its output.
  RunResult done = checks::runWithClosedStandardDescriptors(programPath("mescopy"),
                                                            {"-DN", f.title, f.mes, f.out});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(readFile(f.out), kPreamble + messages(f.log, {0, 1, 3}));
  // A run that fails after the New MES File was opened (its Data File is missing): the message
  // goes nowhere near the files.
  writeFile(f.out, "old\r\n");
  RunResult failed = checks::runWithClosedStandardDescriptors(
      programPath("mescopy"), {"-CT", f.title, f.mes, f.out, f.dir.file("MISSING.DAT")});
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(readFile(f.out), "old\r\n");
  EXPECT_EQ(readFile(f.mes), f.log.text);
  EXPECT_EQ(readFile(f.title), fixtures::headerList(f.log, "C D "));
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "MES00.LOG", "NEW.LOG"}));
}

// ---- one file named twice ----

TEST(MescopyOutputs, AnOutputThatIsAListIsRefused) {
  Files f;
  auto thread = fixtures::threadFiles(f.log, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, " C  ");
  std::string threadList = f.dir.file("THREAD.TXT");
  writeFile(threadList, thread.list);
  writeFile(f.data, thread.data);
  std::string alias = f.dir.file("ALIAS.TXT");
  std::filesystem::create_symlink("LIST.TXT", alias);
  struct Case {
    std::vector<std::string> args;
    std::string output;
    const char* text;
  };
  const char* isAList = "the New MES File must not be the Title File or the Data File; refused";
  std::vector<Case> cases = {
      {{"-DN", f.title, f.mes, f.title}, f.title, isAList},
      {{"-CN", f.title, f.mes, alias}, alias, isAList},
      {{"-DT", threadList, f.mes, threadList, f.data}, threadList, isAList},
      {{"-CT", threadList, f.mes, f.data, f.data}, f.data, isAList},
      {{"-CN", f.title, f.mes, f.mes},
       f.mes,
       "action C must not copy into the MES File itself; refused"},
  };
  std::vector<std::string> before = checks::namesIn(f.dir.path());
  for (const Case& c : cases) {
    RunResult result = mescopy(c.args);
    EXPECT_EQ(result.status, 3) << c.args[0];
    EXPECT_EQ(result.err, "mescopy: " + c.output + ": " + c.text + "\r\n");
    EXPECT_EQ(readFile(f.title), fixtures::headerList(f.log, " D  "));
    EXPECT_EQ(readFile(threadList), thread.list);
    EXPECT_EQ(readFile(f.data), thread.data);
    EXPECT_EQ(readFile(f.mes), f.log.text);
    EXPECT_EQ(checks::namesIn(f.dir.path()), before);
  }
}

// ---- runs killed in the middle ----

TEST(MescopyKilledRuns, LeaveTheOldFileAndAWorkFileTheNextRunRemoves) {
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  Files f;
  // Old-style leftovers and a work file some other run holds are not this run's to remove.
  writeFile(f.dir.file("MES00.LOG.mescopy~"), "a user's file\r\n");
  bool killed = false;
  RunResult result = checks::runInjected(programPath("mescopy"), {"-DN", f.title, f.mes, f.mes},
                                         {"write:signal=KILL:when=1"}, killed);
  ASSERT_TRUE(killed);
  EXPECT_EQ(result.status, 128 + 9);
  EXPECT_EQ(readFile(f.mes), f.log.text);
  std::vector<std::string> left = checks::workFilesIn(f.dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with("MES00.LOG.")) << left[0];
  // A young work file might still be a run's that has not locked it yet: the next run leaves it.
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.mes}).status, 0);
  EXPECT_EQ(checks::workFilesIn(f.dir.path()), left);
  checks::ageFile(f.dir.file(left[0]), 60);
  writeFile(f.mes, f.log.text);
  ASSERT_EQ(mescopy({"-DN", f.title, f.mes, f.mes}).status, 0);
  EXPECT_EQ(readFile(f.mes), kPreamble + messages(f.log, {0, 2, 3}));
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "MES00.LOG", "MES00.LOG.mescopy~"}));
  EXPECT_EQ(readFile(f.dir.file("MES00.LOG.mescopy~")), "a user's file\r\n");
}

}  // namespace
