// The ager as a careless or busy user meets it: a capture appending to the log while it runs,
// two runs at once, logs behind links, hard links, private logs, a file of the old work file's
// name, FIFOs and devices, work files of killed runs, another program holding the files, and
// closed standard descriptors. Whatever happens, every message ends up in the log or the
// archive, and a refusal names the file on standard error with a failure status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;
namespace fs = std::filesystem;

const std::string kTimeout = "/usr/bin/timeout";
const std::string kNotRegular =
    ": not a regular file (a device, FIFO, socket or directory); refused";
const std::string kBeingWritten =
    ": being written by another program; run again when the capture has ended";
const std::string kChanged = ": changed while this run read it; nothing was changed, run again";
const std::string kInUse = ": in use by another run; run again when it has finished";

testsupport::RunOptions inDirectory(const testsupport::TempDir& dir) {
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  return options;
}

// Runs the ager in dir under a time limit far beyond any run, so that a program that hangs
// (on a FIFO, say) fails the test instead of hanging it.
testsupport::RunResult runAgeoff(const testsupport::TempDir& dir,
                                 const std::vector<std::string>& args) {
  std::vector<std::string> guarded = {"-k", "5", "60", testsupport::programPath("ageoff")};
  guarded.insert(guarded.end(), args.begin(), args.end());
  return testsupport::runProgram(kTimeout, guarded, inDirectory(dir));
}

std::string hLogOf(int first, int last, const std::string& date) {
  std::string log;
  for (int number = first; number <= last; ++number) log += hMessage(number, date);
  return log;
}

// The H log of most tests: two old messages and one that stays, aged with D98/12/01.
const std::string kOld = hMessage(1, "98/11/01") + hMessage(2, "98/11/02");
const std::string kNew = hMessage(3, "98/12/02");
const std::string kLog = kOld + kNew;
const std::string kAgedLog = kCrLf + kNew + "HP>";
const std::string kAgedArchive = kCrLf + kOld;
const std::vector<std::string> kAgeH = {"H", "D98/12/01"};

std::vector<std::string> withFiles(const std::string& log, const std::string& archive,
                                   const std::vector<std::string>& options) {
  std::vector<std::string> args = {log, archive};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// --- A capture in progress -------------------------------------------------------------------

struct CaptureCase {
  const char* name;
  std::string mode;    // of the capture: "reopen" (open, append, close) or "hold" (kept open)
  std::string layout;  // "", "H" or "M"
  bool oldCapture;     // whether the captured messages are old enough to move
  std::string keep;    // a count limit after "d30", or empty
};

void PrintTo(const CaptureCase& row, std::ostream* out) {
  *out << row.name;
}

constexpr int kOriginalMessages = 30;
constexpr int kCapturedMessages = 40;

// One message of the layout, its body line the marker "<text> <number>".
std::string layoutMessage(const std::string& layout, int number, const std::string& date,
                          const std::string& marker) {
  if (layout == "H")
    return hHeader(number, date) + marker + "\r\n";
  if (layout == "M")
    return mDated(number % 100, date) + marker + "\r\n";
  return plainMessage(std::to_string(100 + number), date, marker + "\r\n");
}

// The captured message, with "@@@@@" where the appender puts its number. In the H layout the
// capture begins with the line end that completes the closing prompt "HP>" of a rewritten log.
std::string capturedMessage(const std::string& layout, const std::string& date) {
  const std::string marker = "captured @@@@@\r\n";
  if (layout == "H")
    return kCrLf + hHeader(999, date) + marker;
  if (layout == "M")
    return mDated(99, date) + marker;
  return "@@@@@ capture ABC01234 title\r\n" + plainDateLine("01", date) + marker + kTerminator;
}

std::string capturedMarker(int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", number);
  return "captured " + std::string(digits) + "\r\n";
}

std::string originalMarker(int number) {
  return "original " + std::to_string(number) + "\r\n";
}

// A run beside a capture either completes, or refuses because the log is being written (or
// was written to between two of the run's looks at it), or (after an earlier run deleted a log
// whose every message moved) finds no log yet.
void expectCompleteOrRefused(const testsupport::RunResult& run, const std::string& name) {
  if (run.status == 0)
    return;
  bool refused = run.status == 2 && (run.err == "ageoff: MES00.LOG" + kBeingWritten + "\r\n" ||
                                     run.err == "ageoff: MES00.LOG" + kChanged + "\r\n");
  bool noLogYet = run.status == 1 && run.err == "ageoff: MES00.LOG: No such file or directory\r\n";
  EXPECT_TRUE(refused || noLogYet) << name << ": status " << run.status << ": " << run.err;
}

class AgeoffBesideACapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(AgeoffBesideACapture, EveryOriginalAndCapturedMessageIsInTheLogOrTheArchive) {
  const CaptureCase& c = GetParam();
  testsupport::TempDir dir;
  std::string old = dateText(todayNumber() - 40);
  std::string log;
  for (int number = 1; number <= kOriginalMessages; ++number)
    log += layoutMessage(c.layout, number, old, "original " + std::to_string(number));
  testsupport::writeFile(dir.file("MES00.LOG"), log);
  testsupport::writeFile(dir.file("capture"),
                         capturedMessage(c.layout, c.oldCapture ? old : dateText(todayNumber())));
  std::vector<std::string> args = {"MES00.LOG", "MES00.ALL", "d30"};
  if (!c.keep.empty())
    args.push_back(c.keep);
  if (!c.layout.empty())
    args.push_back(c.layout);

  auto capture = testsupport::startProgram(testsupport::testProgramPath("capture_appender"),
                                           {c.mode, dir.file("MES00.LOG"), dir.file("capture"),
                                            std::to_string(kCapturedMessages), "4000"});
  // Age the log over and over until the capture's last message has arrived.
  const std::string last = capturedMarker(kCapturedMessages);
  for (int round = 0; round < 5000; ++round) {
    expectCompleteOrRefused(runAgeoff(dir, args), c.name);
    if (occurrences(testsupport::readFile(dir.file("MES00.LOG")) +
                        testsupport::readFile(dir.file("MES00.ALL")),
                    last) > 0)
      break;
  }
  EXPECT_EQ(testsupport::waitProgram(capture).status, 0) << c.name;
  // With the capture over, the next run goes through (unless the last one deleted a log whose
  // every message moved).
  if (testsupport::fileExists(dir.file("MES00.LOG"))) {
    auto after = runAgeoff(dir, args);
    EXPECT_EQ(after.status, 0) << c.name << ": " << after.err;
  }

  std::string both =
      testsupport::readFile(dir.file("MES00.LOG")) + testsupport::readFile(dir.file("MES00.ALL"));
  for (int number = 1; number <= kOriginalMessages; ++number)
    EXPECT_EQ(occurrences(both, originalMarker(number)), 1u) << c.name << " original " << number;
  for (int number = 1; number <= kCapturedMessages; ++number)
    EXPECT_EQ(occurrences(both, capturedMarker(number)), 1u) << c.name << " captured " << number;
  // The original messages were old: the archive has them.
  EXPECT_EQ(occurrences(testsupport::readFile(dir.file("MES00.ALL")), originalMarker(1)), 1u)
      << c.name;
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << c.name;
}

// Old captured messages move with the old run, so every run has work (and a log whose every
// message moved is deleted); new ones stay, and a count limit gives every run work too.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffBesideACapture,
    testing::Values(
        CaptureCase{"plain, capture reopening, old messages", "reopen", "", true, ""},
        CaptureCase{"plain, capture reopening, new messages, keep 10", "reopen", "", false, "10"},
        CaptureCase{"plain, capture holding the log open", "hold", "", false, ""},
        CaptureCase{"H, capture reopening, old messages", "reopen", "H", true, ""},
        CaptureCase{"H, capture reopening, new messages, keep 10", "reopen", "H", false, "10"},
        CaptureCase{"H, capture holding the log open", "hold", "H", true, ""},
        CaptureCase{"M, capture reopening, old messages", "reopen", "M", true, ""},
        CaptureCase{"M, capture reopening, new messages, keep 10", "reopen", "M", false, "10"},
        CaptureCase{"M, capture holding the log open", "hold", "M", false, ""}),
    ageoff_test::caseName<CaptureCase>);

// A terminal program that has the log open for writing: the run touches nothing.
TEST(AgeoffBesideACapture, ALogOpenForWritingIsRefusedAndLeftAlone) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  int capture = ::open(dir.file("MES00.LOG").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(capture, 0);
  auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
  ::close(capture);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ageoff: MES00.LOG" + kBeingWritten + "\r\n");
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

// --- Runs at the same time -------------------------------------------------------------------

// Another run (of any tool) holds the log or the archive: the run waits a few seconds, then
// gives up and touches nothing.
TEST(AgeoffAtTheSameTime, AFileAnotherRunHoldsIsLeftAlone) {
  for (const std::string held : {"MES00.LOG", "MES00.ALL"}) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("MES00.LOG"), kLog);
    testsupport::writeFile(dir.file("MES00.ALL"), "earlier\r\n");
    int other = ::open(dir.file(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
    ::close(other);
    EXPECT_EQ(run.status, 2) << held;
    EXPECT_EQ(run.err, "ageoff: " + held + kInUse + "\r\n") << held;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog) << held;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), "earlier\r\n") << held;
  }
}

// Two runs on one log: the second waits for the first and then finds what the first left.
TEST(AgeoffAtTheSameTime, TwoRunsOnOneLogNeitherLoseNorRepeatAMessage) {
  constexpr int kOldMessages = 3000;
  constexpr int kNewMessages = 50;
  std::string log;
  for (int number = 1; number <= kOldMessages + kNewMessages; ++number) {
    log += hHeader(number % 1000, number <= kOldMessages ? "98/11/01" : "98/12/02") +
           originalMarker(number) + std::string(300, 'b') + "\r\n";
  }
  for (int round = 0; round < 3; ++round) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("MES00.LOG"), log);
    std::vector<std::string> args = withFiles("MES00.LOG", "MES00.ALL", kAgeH);
    std::vector<std::string> guarded = {"-k", "5", "60", testsupport::programPath("ageoff")};
    guarded.insert(guarded.end(), args.begin(), args.end());
    auto first = testsupport::startProgram(kTimeout, guarded, inDirectory(dir));
    auto second = testsupport::startProgram(kTimeout, guarded, inDirectory(dir));
    for (auto* background : {&first, &second}) {
      auto run = testsupport::waitProgram(*background);
      EXPECT_TRUE(run.status == 0 ||
                  (run.status == 2 && run.err == "ageoff: MES00.LOG" + kInUse + "\r\n"))
          << run.status << ": " << run.err;
    }
    std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
    std::string aged = testsupport::readFile(dir.file("MES00.LOG"));
    EXPECT_FALSE(archive.empty());
    for (int number = 1; number <= kOldMessages + kNewMessages; ++number) {
      bool old = number <= kOldMessages;
      ASSERT_EQ(occurrences(archive, originalMarker(number)), old ? 1u : 0u) << number;
      ASSERT_EQ(occurrences(aged, originalMarker(number)), old ? 0u : 1u) << number;
    }
    EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// Two logs of one directory whose work files have one stem (MES00.TMP): each run writes its
// own work file, and each log gets its own messages back.
TEST(AgeoffAtTheSameTime, TwoLogsOfOneDirectoryKeepTheirOwnMessages) {
  std::string first = hLogOf(1, 400, "98/11/01") + hLogOf(401, 410, "98/12/02");
  std::string second = hLogOf(501, 900, "98/11/01") + hLogOf(901, 910, "98/12/02");
  for (int round = 0; round < 3; ++round) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("MES00.LOG"), first);
    testsupport::writeFile(dir.file("MES00.OLD"), second);
    std::vector<std::string> prefix = {"-k", "5", "60", testsupport::programPath("ageoff")};
    std::vector<std::string> one = prefix, two = prefix;
    for (const std::string& arg : withFiles("MES00.LOG", "MES00.ALL", kAgeH)) one.push_back(arg);
    for (const std::string& arg : withFiles("MES00.OLD", "MES01.ALL", kAgeH)) two.push_back(arg);
    auto runOne = testsupport::startProgram(kTimeout, one, inDirectory(dir));
    auto runTwo = testsupport::startProgram(kTimeout, two, inDirectory(dir));
    EXPECT_EQ(testsupport::waitProgram(runOne).status, 0);
    EXPECT_EQ(testsupport::waitProgram(runTwo).status, 0);
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")),
              kCrLf + hLogOf(401, 410, "98/12/02") + "HP>");
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), kCrLf + hLogOf(1, 400, "98/11/01"));
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.OLD")),
              kCrLf + hLogOf(901, 910, "98/12/02") + "HP>");
    EXPECT_EQ(testsupport::readFile(dir.file("MES01.ALL")), kCrLf + hLogOf(501, 900, "98/11/01"));
    EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// --- Links, names and modes --------------------------------------------------------------------

struct LinkCase {
  const char* name;
  std::string target;  // what MES00.LOG points to, relative to the test directory or absolute
  bool everyMessageMoves;
};

void PrintTo(const LinkCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffLogBehindALink : public testing::TestWithParam<LinkCase> {};

// The log is aged where the link points; the link stays a link to it.
TEST_P(AgeoffLogBehindALink, TheRealLogIsAgedAndTheLinkStays) {
  const LinkCase& c = GetParam();
  testsupport::TempDir dir;
  fs::create_directory(dir.file("real"));
  testsupport::writeFile(dir.file("real/CAPTURE.LOG"), kLog);
  fs::create_symlink("real/CAPTURE.LOG", dir.file("CHAIN.LOG"));
  std::string target = c.target == "absolute" ? dir.file("real/CAPTURE.LOG") : c.target;
  fs::create_symlink(target, dir.file("MES00.LOG"));
  std::vector<std::string> options = kAgeH;
  if (c.everyMessageMoves)
    options.push_back("0");
  auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", options));
  EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("MES00.LOG"))) << c.name;
  EXPECT_EQ(fs::read_symlink(dir.file("MES00.LOG")).string(), target) << c.name;
  EXPECT_TRUE(fs::is_symlink(dir.file("CHAIN.LOG"))) << c.name;
  if (c.everyMessageMoves) {
    // A log whose every message moved is deleted: the file, not the link.
    EXPECT_FALSE(testsupport::fileExists(dir.file("real/CAPTURE.LOG"))) << c.name;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), kCrLf + kLog) << c.name;
  } else {
    EXPECT_EQ(testsupport::readFile(dir.file("real/CAPTURE.LOG")), kAgedLog) << c.name;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), kAgedArchive) << c.name;
  }
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << c.name;
  EXPECT_EQ(workFilesIn(dir.file("real")), std::vector<std::string>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AgeoffLogBehindALink,
                         testing::Values(LinkCase{"relative link", "real/CAPTURE.LOG", false},
                                         LinkCase{"absolute link", "absolute", false},
                                         LinkCase{"link to a link", "CHAIN.LOG", false},
                                         LinkCase{"relative link, every message moved",
                                                  "real/CAPTURE.LOG", true}),
                         ageoff_test::caseName<LinkCase>);

// A log with a second name: replacing one name would leave the other with the old text.
TEST(AgeoffNames, AHardLinkedLogIsRefused) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  fs::create_hard_link(dir.file("MES00.LOG"), dir.file("COPY.LOG"));
  auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "ageoff: MES00.LOG: has more than one name (hard links), which would keep the old "
            "text; refused\r\n");
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  EXPECT_EQ(testsupport::readFile(dir.file("COPY.LOG")), kLog);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

// The rewritten log keeps the permission bits of the old one (a private log stays private),
// and its owner and group where the run may give them.
TEST(AgeoffNames, TheRewrittenLogKeepsItsModeAndOwner) {
  for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0660)}) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("MES00.LOG"), kLog);
    fs::permissions(dir.file("MES00.LOG"), mode);
    bool mayGiveOwner = ::geteuid() == 0;
    if (mayGiveOwner) {
      ASSERT_EQ(::chown(dir.file("MES00.LOG").c_str(), 4321, 4322), 0);
    }
    auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
    int bits = static_cast<int>(mode);
    EXPECT_EQ(run.status, 0) << bits << ": " << run.err;
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kAgedLog) << bits;
    EXPECT_EQ(fs::status(dir.file("MES00.LOG")).permissions(), mode) << bits;
    struct stat status {};
    ASSERT_EQ(::stat(dir.file("MES00.LOG").c_str(), &status), 0);
    if (mayGiveOwner) {
      EXPECT_EQ(status.st_uid, 4321u) << bits;
      EXPECT_EQ(status.st_gid, 4322u) << bits;
    }
  }
}

struct TmpNameCase {
  const char* name;
  std::string linkTarget;  // empty: MES00.TMP is a file of the user's
};

void PrintTo(const TmpNameCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffExistingTmp : public testing::TestWithParam<TmpNameCase> {};

// A file (or link) named like the log's temporary file belongs to the user: it is never
// written, replaced or removed.
TEST_P(AgeoffExistingTmp, IsLeftExactlyAsItWas) {
  const TmpNameCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  testsupport::writeFile(dir.file("OTHER.TXT"), "other text\r\n");
  if (c.linkTarget.empty())
    testsupport::writeFile(dir.file("MES00.TMP"), "user's notes\r\n");
  else
    fs::create_symlink(c.linkTarget, dir.file("MES00.TMP"));
  auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
  EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kAgedLog) << c.name;
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), kAgedArchive) << c.name;
  EXPECT_EQ(testsupport::readFile(dir.file("OTHER.TXT")), "other text\r\n") << c.name;
  if (c.linkTarget.empty()) {
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.TMP")), "user's notes\r\n") << c.name;
  } else {
    EXPECT_TRUE(fs::is_symlink(dir.file("MES00.TMP"))) << c.name;
    EXPECT_EQ(fs::read_symlink(dir.file("MES00.TMP")).string(), c.linkTarget) << c.name;
  }
  EXPECT_FALSE(testsupport::fileExists(dir.file("MISSING.TXT"))) << c.name;
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AgeoffExistingTmp,
                         testing::Values(TmpNameCase{"a file of the user's", ""},
                                         TmpNameCase{"a link to another file", "OTHER.TXT"},
                                         TmpNameCase{"a link to the log", "MES00.LOG"},
                                         TmpNameCase{"a link to nothing", "MISSING.TXT"}),
                         ageoff_test::caseName<TmpNameCase>);

// --- Files that are no regular files -------------------------------------------------------

struct SpecialCase {
  const char* name;
  std::string log;      // as given on the command line
  std::string archive;  // as given on the command line
  std::string fifo;     // a FIFO the test creates first, or empty
  std::string refused;  // the file the refusal names
};

void PrintTo(const SpecialCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffSpecialFiles : public testing::TestWithParam<SpecialCase> {};

// A FIFO, a device or a directory is refused before anything is written, without waiting for
// a writer that never comes.
TEST_P(AgeoffSpecialFiles, AreRefusedWithoutHanging) {
  const SpecialCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  fs::create_directory(dir.file("FOLDER"));
  if (!c.fifo.empty()) {
    ASSERT_EQ(::mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
  }
  auto run = runAgeoff(dir, withFiles(c.log, c.archive, kAgeH));
  EXPECT_EQ(run.status, 1) << c.name;
  EXPECT_EQ(run.out, kOpenErrorOut) << c.name;
  EXPECT_EQ(run.err, "ageoff: " + c.refused + kNotRegular + "\r\n") << c.name;
  if (c.log == "MES00.LOG") {
    EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog) << c.name;
  }
  if (!c.fifo.empty()) {
    EXPECT_TRUE(fs::is_fifo(dir.file(c.fifo))) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir.file("FOLDER"))) << c.name;
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffSpecialFiles,
    testing::Values(
        SpecialCase{"a FIFO as the log", "FIFO.LOG", "MES00.ALL", "FIFO.LOG", "FIFO.LOG"},
        SpecialCase{"a device as the log", "/dev/zero", "MES00.ALL", "", "/dev/zero"},
        SpecialCase{"a FIFO as the archive", "MES00.LOG", "FIFO.ALL", "FIFO.ALL", "FIFO.ALL"},
        SpecialCase{"a device as the archive", "MES00.LOG", "/dev/null", "", "/dev/null"},
        SpecialCase{"a directory as the archive", "MES00.LOG", "FOLDER", "", "FOLDER"}),
    ageoff_test::caseName<SpecialCase>);

// --- Work files of killed runs --------------------------------------------------------------

void makeOld(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Work files that killed runs left in the log's directory are removed by the next run that
// rewrites a log there; a file of the user's with a name like theirs, and the work file of a
// run still in progress, are left alone.
TEST(AgeoffWorkFiles, ThoseOfKilledRunsAreRemovedAndNothingElse) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  const std::vector<std::string> stale = {"MES00.TMP.0123456789abcdef.work~",
                                          "MES01.TMP.00000000000000aa.work~"};
  const std::vector<std::string> kept = {
      "MES00.TMP.work~", "MES00.TMP.0123456789ABCDEF.work~", "MES00.TMP.0123456789abcdef.work",
      "MES00.TMP.0123456789abcdef.work~.txt", "MES00.TMP.0123456789abcde.work~"};
  for (const std::string& name : stale) {
    testsupport::writeFile(dir.file(name), "left by a killed run\r\n");
    makeOld(dir.file(name));
  }
  for (const std::string& name : kept) {
    testsupport::writeFile(dir.file(name), "the user's\r\n");
    makeOld(dir.file(name));
  }
  // A run in progress: its work file is new, or locked.
  const std::string fresh = "MES02.TMP.1111111111111111.work~";
  const std::string locked = "MES03.TMP.2222222222222222.work~";
  testsupport::writeFile(dir.file(fresh), "in progress\r\n");
  testsupport::writeFile(dir.file(locked), "in progress\r\n");
  makeOld(dir.file(locked));
  int holder = ::open(dir.file(locked).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  auto run = runAgeoff(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
  ::close(holder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kAgedLog);
  for (const std::string& name : stale)
    EXPECT_FALSE(testsupport::fileExists(dir.file(name))) << name;
  for (const std::string& name : kept)
    EXPECT_EQ(testsupport::readFile(dir.file(name)), "the user's\r\n") << name;
  EXPECT_EQ(testsupport::readFile(dir.file(fresh)), "in progress\r\n");
  EXPECT_EQ(testsupport::readFile(dir.file(locked)), "in progress\r\n");
}

// --- Closed standard descriptors -----------------------------------------------------------

// Runs the ager with standard input, output and error closed; with a fault when operation is
// given.
testsupport::RunResult runWithoutStandardStreams(const testsupport::TempDir& dir,
                                                 const std::vector<std::string>& args,
                                                 const std::string& operation = "") {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" <&- >&- 2>&-",
                                    testsupport::programPath("ageoff")};
  shell.insert(shell.end(), args.begin(), args.end());
  if (operation.empty())
    return testsupport::runProgram("/bin/sh", shell, inDirectory(dir));
  bool injected = false;
  auto run = testsupport::runWithFault("/bin/sh", shell, operation, 1, injected, inDirectory(dir));
  EXPECT_TRUE(injected);
  return run;
}

// No file the run opens takes the number of a closed standard stream, so none receives a
// message: every file holds exactly what it should.
TEST(AgeoffStandardStreams, ClosedOnesReceiveNoFile) {
  testsupport::TempDir dir;
  const std::string passageLog =
      plainStart("101") + plainDateLine("01", "98/11/01") + "\x1b&6Asaved\x1b&6@\r\n" + kTerminator;
  const std::string staying = plainMessage("102", "98/12/02");
  testsupport::writeFile(dir.file("MES00.LOG"), passageLog + staying);
  auto done = runWithoutStandardStreams(dir, withFiles("MES00.LOG", "MES00.ALL", {"D98/12/01"}));
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), plainArchived(passageLog));
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kCrLf + staying);
  EXPECT_EQ(testsupport::readFile(dir.file("1101.NPB")), "saved");

  // A failed write (the archive's) is reported into the closed streams, not into a file.
  testsupport::writeFile(dir.file("MES00.LOG"), kLog);
  testsupport::writeFile(dir.file("MES00.ALL"), "earlier\r\n");
  auto failed = runWithoutStandardStreams(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH), "write");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), "earlier\r\n");

  // A refusal likewise.
  fs::create_hard_link(dir.file("MES00.LOG"), dir.file("COPY.LOG"));
  auto refused = runWithoutStandardStreams(dir, withFiles("MES00.LOG", "MES00.ALL", kAgeH));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), kLog);
  EXPECT_EQ(testsupport::readFile(dir.file("MES00.ALL")), "earlier\r\n");
  EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
