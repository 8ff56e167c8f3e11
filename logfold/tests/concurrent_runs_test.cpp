// Whole-program tests of logfold beside other programs: a terminal program capturing into the log
// while it is aged or sorted (opening it for every message, or holding it open), two agings of
// one log at once, two logs of one directory aged at once, a log another run holds. Whatever
// overlaps, every message of the log and every captured one is afterwards in the log or the
// archive, and a run that had to give way says so and ends with 255.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A compact-layout message whose text names its log and its number.
std::string message(int number, const std::string& logName = "MES00") {
  char header[64];
  std::snprintf(header, sizeof header, "%5d ABC01234  95/01/02 subject\r\n", number);
  return header + ("body of " + logName + " message " + std::to_string(number) +
                   " with some text to make it longer\r\n");
}

std::string messages(int from, int to, const std::string& logName = "MES00") {
  std::string log;
  for (int i = from; i <= to; ++i) log += message(i, logName);
  return log;
}

std::string descending(int from, int to) {
  std::string log;
  for (int i = to; i >= from; --i) log += message(i);
  return log;
}

// What the capture appends: "@@@@@" becomes the message's sequence number 00001, 00002, ...
// Its numbers stay below those of the log's own messages (1001 on), so no two messages share one.
const std::string kCapturedMessage =
    "@@@@@ XYZ00001  95/01/03 captured\r\ncaptured body @@@@@ of the capture\r\n";

std::string capturedMessage(int sequence) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", sequence);
  std::string text = kCapturedMessage;
  for (std::size_t at = text.find("@@@@@"); at != std::string::npos; at = text.find("@@@@@"))
    text.replace(at, 5, digits);
  return text;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

struct Files {
  std::string log;
  std::string archive;
};

Files readBoth(const TempDir& dir, const std::string& log = "MES00.LOG",
               const std::string& archive = "MES00.ALL") {
  return {readFile(dir.file(log)), readFile(dir.file(archive))};
}

// Every message of the log (from to to) and every captured one (1 to captured) is whole in the
// log or the archive.
void expectNothingLost(const Files& files, int from, int to, int captured,
                       const std::string& what) {
  for (int i = from; i <= to; ++i) {
    const std::string text = message(i);
    EXPECT_GT(countOf(files.log, text) + countOf(files.archive, text), 0u) << what << " lost " << i;
  }
  for (int i = 1; i <= captured; ++i) {
    const std::string text = capturedMessage(i);
    EXPECT_GT(countOf(files.log, text) + countOf(files.archive, text), 0u)
        << what << " lost captured " << i;
  }
}

std::string logfoldPath() {
  return testsupport::programPath("logfold");
}

// A run that gave way to a capture, or to another run, fails and says why.
void expectDoneOrGaveWay(const testsupport::RunResult& result, const std::string& what) {
  if (result.status == 0)
    return;
  EXPECT_EQ(result.status, 255) << what << result.err;
  const bool gaveWay = result.err.find("being written by another program") != std::string::npos ||
                       result.err.find("changed while this run read it") != std::string::npos ||
                       result.err.find("in use by another run") != std::string::npos;
  EXPECT_TRUE(gaveWay) << what << result.err;
}

// Waits until the capture has written its first message, so that it is at work when logfold
// starts.
void waitUntilGrown(const std::string& path, std::uintmax_t size) {
  for (int i = 0; i < 20000 && std::filesystem::file_size(path) <= size; ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  ASSERT_GT(std::filesystem::file_size(path), size) << "the capture never wrote";
}

constexpr int kCaptured = 150;

// A capture appends to the log while logfold ages (or sorts) it again and again.
void runBesideCapture(const std::string& mode, const std::vector<std::string>& items) {
  const std::string what = mode + " " + ::testing::PrintToString(items);
  TempDir dir;
  const bool sorting = items.front() == "-S";
  const std::string original = sorting ? descending(1001, 1300) : messages(1001, 1300);
  writeFile(dir.file("MES00.LOG"), original);
  writeFile(dir.file("message"), kCapturedMessage);
  auto capture = testsupport::startProgram(
      testsupport::testProgramPath("capture_appender"),
      {mode, dir.file("MES00.LOG"), dir.file("message"), std::to_string(kCaptured), "2000"});
  waitUntilGrown(dir.file("MES00.LOG"), original.size());
  std::vector<std::string> args = {dir.file("MES00.LOG")};
  if (!sorting)
    args.push_back(dir.file("MES00.ALL"));
  args.insert(args.end(), items.begin(), items.end());
  for (int run = 0; run < 6; ++run) {
    auto result = testsupport::runProgram(logfoldPath(), args);
    expectDoneOrGaveWay(result, what);
  }
  auto captured = testsupport::waitProgram(capture);
  ASSERT_EQ(captured.status, 0) << captured.err;
  expectNothingLost(readBoth(dir), 1001, 1300, kCaptured, what);
  // Nothing of the run is left beside the log.
  for (const std::string& name : checks::namesIn(dir.path()))
    EXPECT_FALSE(name.ends_with("~")) << what << name;
}

TEST(LogfoldConcurrency, CaptureDuringAgingAndSorting) {
  for (const std::string mode : {"reopen", "hold"}) {
    runBesideCapture(mode, {"C100", "T99999"});
    runBesideCapture(mode, {"C100", "B", "T99999"});
    runBesideCapture(mode, {"C0", "T99999"});
    runBesideCapture(mode, {"-S"});
  }
}

// A program that has the log open for writing is seen, so the run refuses at once and changes
// nothing.
TEST(LogfoldConcurrency, LogHeldOpenForWritingIsRefused) {
  const std::vector<std::vector<std::string>> runs = {
      {"@ALL", "C100", "T99999"}, {"@ALL", "C100", "B", "T99999"}, {"-S"}};
  for (const auto& items : runs) {
    TempDir dir;
    const std::string log = descending(1001, 1300);
    writeFile(dir.file("MES00.LOG"), log);
    int writer = ::open(dir.file("MES00.LOG").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    std::vector<std::string> args = {dir.file("MES00.LOG")};
    for (const std::string& item : items)
      args.push_back(item == "@ALL" ? dir.file("MES00.ALL") : item);
    auto result = testsupport::runProgram(logfoldPath(), args);
    ::close(writer);
    const std::string what = ::testing::PrintToString(items);
    EXPECT_EQ(result.status, 255) << what;
    EXPECT_EQ(result.out, "") << what;
    EXPECT_EQ(result.err, "logfold: " + dir.file("MES00.LOG") +
                              ": being written by another program; run again when the capture "
                              "has ended\r\n")
        << what;
    EXPECT_EQ(readFile(dir.file("MES00.LOG")), log) << what;
    EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL"))) << what;
  }
}

// Another run holds the log's lock for longer than a run waits: the run gives up, names the log
// and changes nothing.
TEST(LogfoldConcurrency, LogLockedByAnotherRunIsRefused) {
  TempDir dir;
  const std::string log = messages(1001, 1300);
  writeFile(dir.file("MES00.LOG"), log);
  int holder = ::open(dir.file("MES00.LOG").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  auto result = testsupport::runProgram(
      logfoldPath(), {dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C100", "T99999"});
  ::close(holder);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, "logfold: " + dir.file("MES00.LOG") +
                            ": in use by another run; run again when it has finished\r\n");
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), log);
  EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")));
}

// Two agings of one log started at once: one waits for the other; no message is lost, none is
// archived twice.
TEST(LogfoldConcurrency, TwoAgingsOfOneLog) {
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    writeFile(dir.file("MES00.LOG"), messages(1001, 1600));
    writeFile(dir.file("MES00.ALL"), "");
    const std::vector<std::string> args = {dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C100",
                                           "T99999"};
    auto first = testsupport::startProgram(logfoldPath(), args);
    auto second = testsupport::startProgram(logfoldPath(), args);
    const auto one = testsupport::waitProgram(first);
    const auto two = testsupport::waitProgram(second);
    const std::string what = "round " + std::to_string(round);
    expectDoneOrGaveWay(one, what);
    expectDoneOrGaveWay(two, what);
    const Files files = readBoth(dir);
    for (int i = 1001; i <= 1600; ++i) {
      const std::string text = message(i);
      EXPECT_EQ(countOf(files.log, text) + countOf(files.archive, text), 1u) << what << " " << i;
    }
    EXPECT_EQ(files.log, messages(1501, 1600)) << what;
    EXPECT_EQ(files.archive, messages(1001, 1500)) << what;
  }
}

// Two logs of one directory aged at once: each run has its own work file, and each log keeps
// only its own messages.
TEST(LogfoldConcurrency, TwoLogsOfOneDirectory) {
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    writeFile(dir.file("MES00.LOG"), messages(1001, 1600, "MES00"));
    writeFile(dir.file("MES01.LOG"), messages(1001, 1600, "MES01"));
    auto first = testsupport::startProgram(
        logfoldPath(), {dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C100", "T99999"});
    auto second = testsupport::startProgram(
        logfoldPath(), {dir.file("MES01.LOG"), dir.file("MES01.ALL"), "C100", "T99999"});
    const std::string what = "round " + std::to_string(round);
    EXPECT_EQ(testsupport::waitProgram(first).status, 0) << what;
    EXPECT_EQ(testsupport::waitProgram(second).status, 0) << what;
    for (const std::string name : {"MES00", "MES01"}) {
      EXPECT_EQ(readFile(dir.file(name + ".LOG")), messages(1501, 1600, name)) << what << name;
      EXPECT_EQ(readFile(dir.file(name + ".ALL")), messages(1001, 1500, name)) << what << name;
    }
  }
}

}  // namespace
