// How threadix treats its outputs and work files when a user is careless or busy: every fault
// of a run in turn, links, modes, devices and FIFOs, closed standard descriptors, one file
// named twice, runs killed in the middle, and two runs sharing a work folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "list_fixtures.h"
#include "support/file_checks.h"

namespace threadix_test {
namespace {

using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::writeFile;

std::vector<Message> numberedMessages(std::uint32_t count, bool shuffled) {
  std::vector<Message> messages;
  for (std::uint32_t n = 1; n <= count; ++n) {
    Message message;
    message.number = n;
    message.reply = n > 3 && n % 3 == 0 ? n - 2 : 0;
    messages.push_back(message);
  }
  if (shuffled)
    std::shuffle(messages.begin(), messages.end(), std::mt19937(5));
  return messages;
}

// A thread list the user has marked, and its data file, as an earlier run left them.
const std::string kOldThreadList = "  old thread list\r\nC    00001 a line the user marked\r\n";
const std::string kOldDataFile = "\r\n00000000 00000100 00000 000\r\n";
const std::string kAlreadyNew =
    ": already replaced, so it no longer matches the old thread list; run again\r\n";
const char* const kNotRegular = "not a regular file (a device, FIFO, socket or directory); refused";

struct Space {
  testsupport::TempDir dir;
  std::string list = dir.file("LIST.TXT");
  std::string threads = dir.file("THREAD.TXT");
  std::string data = dir.file("THREAD.DAT");
  std::string folder = dir.path() + "/";

  explicit Space(const std::string& listBytes) { writeFile(list, listBytes); }
  std::vector<std::string> args() const { return {list, threads, data, folder}; }
  RunResult run(const std::vector<std::string>& args) const {
    return testsupport::runProgram(programPath("threadix"), args);
  }
  void writeOldOutputs() const {
    writeFile(threads, kOldThreadList);
    writeFile(data, kOldDataFile);
  }
};

// The outputs a complete run writes for a list.
struct Reference {
  std::string threads, data;
};

Reference referenceOf(const std::string& list) {
  Space space(list);
  EXPECT_EQ(space.run(space.args()).status, 0);
  return {readFile(space.threads), readFile(space.data)};
}

// ---- the fault matrix ----

const char* const kOperations[] = {"write", "fsync", "rename", "flock", "ftruncate", "unlink"};

class ThreadixFaultMatrix : public ::testing::TestWithParam<bool> {};

TEST_P(ThreadixFaultMatrix, EveryFaultKeepsTheOldThreadListAndItsMarks) {
  bool oldOutputs = GetParam();
  // Shuffled and beyond 4607 headers: the spill file is written while building and sorting,
  // then the walk file, then both outputs.
  std::string list = plainList(numberedMessages(4800, true));
  Reference reference = referenceOf(list);
  Space space(list);
  auto restore = [&] {
    if (oldOutputs) {
      space.writeOldOutputs();
    } else {
      std::filesystem::remove(space.threads);
      std::filesystem::remove(space.data);
    }
  };
  restore();
  const std::vector<std::string> namesBefore = checks::namesIn(space.dir.path());
  std::map<std::string, int> failures;
  for (const char* operation : kOperations) {
    for (int k = 1;; ++k) {
      restore();
      bool injected = false;
      RunResult result =
          testsupport::runWithFault(programPath("threadix"), space.args(), operation, k, injected);
      std::string at = std::string(operation) + " " + std::to_string(k);
      if (!injected || result.status == 0) {
        // Done, or a fault the run may bear: the sync of the directory, the lock of its own
        // work file, the removal of a swapped-out old version (which keeps a work name until
        // a later run sweeps it).
        EXPECT_EQ(result.status, 0) << at << result.err;
        EXPECT_EQ(readFile(space.threads), reference.threads) << at;
        EXPECT_EQ(readFile(space.data), reference.data) << at;
        for (const std::string& left : checks::workFilesIn(space.dir.path())) {
          EXPECT_EQ(std::string(operation), "unlink") << at << " left " << left;
          std::filesystem::remove(space.dir.file(left));
        }
        if (!injected)
          break;
        continue;
      }
      ++failures[operation];
      EXPECT_EQ(result.status, 1) << at;
      EXPECT_TRUE(result.err.starts_with("threadix: ")) << at << ": " << result.err;
      // The system's reason is the one of the failed call, never lost on the way.
      EXPECT_EQ(result.err.find("unknown error"), std::string::npos) << at << ": " << result.err;
      // The thread list keeps the user's marks, whatever failed. The data file is the old one
      // (or none), unless the run says it had already been replaced when the thread list failed.
      bool dataAlreadyNew = result.err.ends_with(space.data + kAlreadyNew);
      if (dataAlreadyNew) {
        ++failures["thread list after the data file"];
        EXPECT_EQ(readFile(space.data), reference.data) << at;
        if (!oldOutputs)
          std::filesystem::remove(space.data);
      } else if (oldOutputs) {
        EXPECT_EQ(readFile(space.data), kOldDataFile) << at;
      }
      if (oldOutputs) {
        EXPECT_EQ(readFile(space.threads), kOldThreadList) << at;
      }
      EXPECT_EQ(checks::namesIn(space.dir.path()), namesBefore) << at;
      if (::testing::Test::HasFailure())
        return;
    }
  }
  EXPECT_GT(failures["write"], 100);
  EXPECT_GE(failures["fsync"], 2);
  EXPECT_GE(failures["rename"], 2);
  EXPECT_GE(failures["flock"], oldOutputs ? 2 : 0);
  // The one state that is not the old one: the thread list's rename (or the checks before it)
  // failed after the data file was replaced, which the run says.
  EXPECT_GE(failures["thread list after the data file"], 1);
}

INSTANTIATE_TEST_SUITE_P(ThreadixOutputs, ThreadixFaultMatrix, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "OverOldOutputs" : "NewOutputs");
                         });

// ---- links and modes ----

TEST(ThreadixOutputs, LinkedOutputsAreWrittenWhereTheyPointAndPrivateOnesStayPrivate) {
  std::string list = plainList(numberedMessages(20, false));
  Reference reference = referenceOf(list);
  Space space(list);
  std::filesystem::create_directory(space.dir.file("real"));
  std::string realThreads = space.dir.file("real/THREAD.TXT");
  writeFile(realThreads, kOldThreadList);
  std::filesystem::permissions(
      realThreads, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink("real/THREAD.TXT", space.threads);
  space.writeOldOutputs();  // the data file through no link, 0600 too
  std::filesystem::permissions(
      space.data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(space.run(space.args()).status, 0);
  EXPECT_TRUE(checks::isSymlink(space.threads));
  EXPECT_EQ(readFile(realThreads), reference.threads);
  EXPECT_EQ(readFile(space.data), reference.data);
  EXPECT_EQ(checks::modeOf(realThreads), 0600u);
  EXPECT_EQ(checks::modeOf(space.data), 0600u);
  EXPECT_EQ(checks::workFilesIn(space.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(checks::workFilesIn(space.dir.file("real")), std::vector<std::string>{});
}

// ---- refusals ----

struct Refusal {
  const char* name;
  const char* threads;  // "fifo", "hardlink", "data", "datalink" or a path
  std::string message;  // after "threadix: "; "@" stands for the thread list's path
};

// The case as the test's name shows it.
void PrintTo(const Refusal& c, std::ostream* out) {
  *out << c.name;
}

class ThreadixRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(ThreadixRefusals, TouchNothing) {
  const Refusal& c = GetParam();
  Space space(plainList(numberedMessages(5, false)));
  space.writeOldOutputs();
  std::string threads = c.threads;
  if (threads == "fifo") {
    threads = space.dir.file("FIFO");
    checks::makeFifo(threads);
  } else if (threads == "hardlink") {
    threads = space.threads;
    std::filesystem::create_hard_link(space.threads, space.dir.file("OTHER.TXT"));
  } else if (threads == "data") {
    threads = space.data;
  } else if (threads == "datalink") {
    threads = space.dir.file("ALIAS.DAT");
    std::filesystem::create_symlink("THREAD.DAT", threads);
  }
  std::vector<std::string> before = checks::namesIn(space.dir.path());
  std::vector<std::string> args = {space.list, threads, space.data, space.folder};
  RunResult result = checks::runBounded(programPath("threadix"), args);
  std::string message = c.message;
  if (message.starts_with("@"))
    message = threads + message.substr(1);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "threadix: " + message + "\r\n");
  EXPECT_EQ(checks::namesIn(space.dir.path()), before);
  EXPECT_EQ(readFile(space.threads), kOldThreadList);
  EXPECT_EQ(readFile(space.data), kOldDataFile);
}

const std::string kTwoFiles = "the thread list and the data file must be two different files";

INSTANTIATE_TEST_SUITE_P(
    ThreadixOutputs, ThreadixRefusals,
    ::testing::Values(Refusal{"AFullDevice", "/dev/full", std::string("@: ") + kNotRegular},
                      Refusal{"AFifo", "fifo", std::string("@: ") + kNotRegular},
                      Refusal{"ADirectory", "/tmp", std::string("@: ") + kNotRegular},
                      Refusal{
                          "AHardLinkedFile", "hardlink",
                          "@: has more than one name (hard links), which would keep the old text; "
                          "refused"},
                      Refusal{"TheDataFileTwice", "data", kTwoFiles},
                      Refusal{"TheDataFileThroughALink", "datalink", kTwoFiles}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadixOutputs, AFullDeviceStaysADevice) {
  Space space(plainList(numberedMessages(5, false)));
  ASSERT_EQ(space.run({space.list, "/dev/full", space.data, space.folder}).status, 1);
  struct stat status {};
  ASSERT_EQ(::stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_FALSE(testsupport::fileExists(space.data));
}

TEST(ThreadixOutputs, TwoNewOutputsUnderOneNameAreRefused) {
  Space space(plainList(numberedMessages(5, false)));
  RunResult result = space.run({space.list, space.threads, space.threads, space.folder});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "threadix: " + kTwoFiles + "\r\n");
  EXPECT_EQ(checks::namesIn(space.dir.path()), std::vector<std::string>{"LIST.TXT"});
}

TEST(ThreadixInputs, AHeaderListThatIsAFifoIsRefusedWithoutHanging) {
  Space space("");
  std::filesystem::remove(space.list);
  checks::makeFifo(space.list);
  RunResult result = checks::runBounded(programPath("threadix"), space.args());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "threadix: " + space.list + ": " + kNotRegular + "\r\n");
  EXPECT_EQ(checks::namesIn(space.dir.path()), std::vector<std::string>{"LIST.TXT"});
}

// ---- closed standard descriptors ----

TEST(ThreadixDescriptors, ClosedStandardDescriptorsNeverReceiveAFile) {
  std::string list = plainList(numberedMessages(30, false));
  Reference reference = referenceOf(list);
  Space space(list);
  RunResult done = checks::runWithClosedStandardDescriptors(programPath("threadix"), space.args());
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(readFile(space.threads), reference.threads);
  EXPECT_EQ(readFile(space.data), reference.data);
  // A run that fails once its files are open (no header line): its message lands in none.
  space.writeOldOutputs();
  writeFile(space.list, "no header line here\r\n");
  RunResult failed =
      checks::runWithClosedStandardDescriptors(programPath("threadix"), space.args());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(readFile(space.threads), kOldThreadList);
  EXPECT_EQ(readFile(space.data), kOldDataFile);
  EXPECT_EQ(readFile(space.list), "no header line here\r\n");
  EXPECT_EQ(checks::namesIn(space.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

// ---- runs killed in the middle ----

TEST(ThreadixKilledRuns, LeaveNoWorkFileButTheOutputsOnesTheNextRunRemoves) {
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  std::string list = plainList(numberedMessages(4800, true));
  Reference reference = referenceOf(list);
  // Killed at writes of the spill file, the walk file and the outputs.
  for (int k : {1, 5, 20, 40}) {
    Space space(list);
    space.writeOldOutputs();
    bool killed = false;
    RunResult result = checks::runInjected(programPath("threadix"), space.args(),
                                           {"write:signal=KILL:when=" + std::to_string(k)}, killed);
    ASSERT_TRUE(killed) << k;
    EXPECT_EQ(result.status, 128 + 9) << k;
    EXPECT_EQ(readFile(space.threads), kOldThreadList) << k;
    EXPECT_EQ(readFile(space.data), kOldDataFile) << k;
    // Only the outputs' work files can outlive the run, and only once they were begun.
    std::vector<std::string> left = checks::workFilesIn(space.dir.path());
    for (const std::string& name : left) {
      EXPECT_TRUE(name.starts_with("THREAD.TXT.") || name.starts_with("THREAD.DAT.")) << name;
      checks::ageFile(space.dir.file(name), 60);
    }
    EXPECT_EQ(checks::namesIn(space.dir.path()).size(), 3 + left.size()) << k;
    ASSERT_EQ(space.run(space.args()).status, 0) << k;
    EXPECT_EQ(readFile(space.threads), reference.threads) << k;
    EXPECT_EQ(checks::namesIn(space.dir.path()),
              (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}))
        << k;
  }
}

// ---- two runs sharing a work folder ----

TEST(ThreadixWorkFolder, TwoRunsAtOnceNeverShareTheirWorkFiles) {
  // Lists beyond 4095 headers, so that both runs spill; their outputs differ.
  std::string first = plainList(numberedMessages(5000, true));
  std::string second = plainList(numberedMessages(4700, false));
  Reference firstReference = referenceOf(first);
  Reference secondReference = referenceOf(second);
  ASSERT_NE(firstReference.threads, secondReference.threads);
  testsupport::TempDir shared;
  Space one(first), two(second);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::string> oneArgs = {one.list, one.threads, one.data, shared.path() + "/"};
    std::vector<std::string> twoArgs = {two.list, two.threads, two.data, shared.path() + "/"};
    testsupport::BackgroundProgram background =
        testsupport::startProgram(programPath("threadix"), oneArgs);
    RunResult inFront = testsupport::runProgram(programPath("threadix"), twoArgs);
    RunResult behind = testsupport::waitProgram(background);
    EXPECT_EQ(inFront.status, 0) << inFront.err;
    EXPECT_EQ(behind.status, 0) << behind.err;
    EXPECT_EQ(readFile(one.threads), firstReference.threads);
    EXPECT_EQ(readFile(one.data), firstReference.data);
    EXPECT_EQ(readFile(two.threads), secondReference.threads);
    EXPECT_EQ(readFile(two.data), secondReference.data);
    EXPECT_EQ(checks::namesIn(shared.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace threadix_test
