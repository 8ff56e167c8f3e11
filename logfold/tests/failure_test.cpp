// Failure tests: every run that changes a file (aging, flag D, flag B, -S, -W) is repeated with
// the k-th write, fsync, rename, flock, ftruncate or unlink failing, for k = 1, 2, ... until a
// run gets through; then with every open failing in turn (a limit on open descriptors), and
// with a failed rename followed by a failed cut back. After each run the files are all as they
// were or all fully done (never a message lost, never one half moved), no work file is left
// behind, no message of the log is in neither the log nor the archive, and a run that did not
// get through says why on standard error and ends with 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "message_starts.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::string compactMessage(int number) {
  char header[64];
  std::snprintf(header, sizeof header, "%5d ABC01234  95/01/02 subject\r\n", number);
  std::string body;
  for (int line = 0; line < 3; ++line)
    body += "body line " + std::to_string(line) + " of message " + std::to_string(number) +
            " with some text to make it longer\r\n";
  return header + body;
}

// 300 messages, some 55 KB: the move and the rewrite each take several buffer writes.
std::string bigLog(int from, int to) {
  std::string log;
  for (int i = from; i <= to; ++i) log += compactMessage(i);
  return log;
}

std::string descendingLog(int from, int to) {
  std::string log;
  for (int i = to; i >= from; --i) log += compactMessage(i);
  return log;
}

// The files of a scene by name: their bytes, or nullopt for a file that does not exist.
using Files = std::map<std::string, std::optional<std::string>>;

// One run of logfold on files of a temporary directory. In args, "@NAME" stands for the path of
// the directory's file NAME. LOGFOLD_CFG names the directory's LOGFOLD.CFG.
struct Scene {
  std::string name;
  Files before;
  std::vector<std::string> args;
  Files after;  // once the run got through
};

constexpr const char* kConfigName = "LOGFOLD.CFG";

void layOut(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (bytes)
      writeFile(dir.file(name), *bytes);
  }
}

Files snapshot(const TempDir& dir, const Scene& scene) {
  Files now;
  for (const auto* files : {&scene.before, &scene.after}) {
    for (const auto& [name, bytes] : *files) {
      const std::string path = dir.file(name);
      now[name] = fileExists(path) ? std::optional<std::string>(readFile(path)) : std::nullopt;
    }
  }
  return now;
}

// Every file of the scene as state has it (missing when state does not name it).
Files asIn(const Files& state, const Scene& scene) {
  Files expected;
  for (const auto* files : {&scene.before, &scene.after}) {
    for (const auto& [name, bytes] : *files)
      expected[name] = state.contains(name) ? state.at(name) : std::nullopt;
  }
  return expected;
}

// Names in the directory that are none of the scene's files: work files, files kept aside.
std::vector<std::string> leftovers(const TempDir& dir, const Scene& scene) {
  std::vector<std::string> names;
  for (const std::string& name : checks::namesIn(dir.path())) {
    if (!scene.before.contains(name) && !scene.after.contains(name))
      names.push_back(name);
  }
  return names;
}

std::vector<std::string> argumentsIn(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> result;
  for (const std::string& arg : args)
    result.push_back(!arg.empty() && arg[0] == '@' ? dir.file(arg.substr(1)) : arg);
  return result;
}

testsupport::RunOptions optionsIn(const TempDir& dir) {
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", dir.file(kConfigName)}};
  return options;
}

std::string logfoldPath() {
  return testsupport::programPath("logfold");
}

// A work file whose unlink failed after the new version took its place holds only the old
// version; once it is a minute old and no run holds it, the next run in the directory that
// writes a work file removes it.
void expectSweptByNextRun(const TempDir& dir, const Scene& scene, const std::string& what) {
  for (const std::string& name : leftovers(dir, scene)) {
    EXPECT_TRUE(name.ends_with(".work~")) << what << " left " << name;
    std::filesystem::last_write_time(
        dir.file(name), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  }
  writeFile(dir.file("SWEEP.LOG"), descendingLog(101, 102));
  auto sweep = testsupport::runProgram(logfoldPath(), {dir.file("SWEEP.LOG"), "-S"});
  EXPECT_EQ(sweep.status, 0) << what;
  std::filesystem::remove(dir.file("SWEEP.LOG"));
  EXPECT_TRUE(leftovers(dir, scene).empty()) << what;
}

// An aging run that keeps every message (no flag D): the log's messages are afterwards in the
// log, the archive, or (after a failed run) both, never in neither.
bool keepsEveryMessage(const Scene& scene) {
  return scene.args.size() > 2 && scene.args[1] == "@MES00.ALL" &&
         std::find(scene.args.begin(), scene.args.end(), "D") == scene.args.end();
}

std::string bytesOf(const Files& files, const std::string& name) {
  return files.contains(name) && files.at(name) ? *files.at(name) : std::string();
}

::testing::AssertionResult noMessageLost(const Scene& scene, const Files& now,
                                         messagestarts::Outcome outcome) {
  if (!keepsEveryMessage(scene))
    return ::testing::AssertionSuccess();
  return messagestarts::noMessageLost(
      {bytesOf(scene.before, "MES00.LOG"), bytesOf(scene.before, "MES00.ALL")},
      {bytesOf(now, "MES00.LOG"), bytesOf(now, "MES00.ALL")}, outcome);
}

struct FaultCount {
  int reached = 0;  // calls of the operation that were failed in turn
  int failedRuns = 0;
};

// Runs the scene with the k-th call of op failing, for k = 1, 2, ... until no call is left.
FaultCount runUnderFaults(const Scene& scene, const std::string& op) {
  FaultCount count;
  for (int k = 1;; ++k) {
    if (k >= 500) {
      ADD_FAILURE() << scene.name << ": the run never got through";
      return count;
    }
    TempDir dir;
    layOut(dir, scene.before);
    bool injected = false;
    auto result = testsupport::runWithFault(logfoldPath(), argumentsIn(dir, scene.args), op, k,
                                            injected, optionsIn(dir));
    const Files now = snapshot(dir, scene);
    const std::string what = scene.name + ", " + op + " k=" + std::to_string(k) +
                             " out=" + result.out + " err=" + result.err;
    const bool asBefore = now == asIn(scene.before, scene);
    const bool fullyDone = now == asIn(scene.after, scene);
    EXPECT_TRUE(asBefore || fullyDone) << what;
    EXPECT_TRUE(noMessageLost(
        scene, now,
        result.status == 0 ? messagestarts::Outcome::Completed : messagestarts::Outcome::Any))
        << what;
    if (!injected) {
      EXPECT_EQ(result.status, 0) << what;
      EXPECT_TRUE(fullyDone) << what;
      EXPECT_TRUE(leftovers(dir, scene).empty()) << what;
      return count;
    }
    ++count.reached;
    if (result.status == 0) {
      // A fault the run may pass over: the sync of a directory, the lock of its own work file,
      // the removal of the old version after the new one took its name.
      EXPECT_TRUE(fullyDone) << what;
      if (op == "unlink")
        expectSweptByNextRun(dir, scene, what);
      else
        EXPECT_TRUE(leftovers(dir, scene).empty()) << what;
    } else {
      ++count.failedRuns;
      EXPECT_EQ(result.status, 255) << what;
      EXPECT_TRUE(asBefore) << what;
      EXPECT_NE(result.err.find("logfold: "), std::string::npos) << what;
      EXPECT_TRUE(leftovers(dir, scene).empty()) << what;
    }
  }
}

const std::string kOldArchive = "older text\r\n\x1a";

std::string configBefore() {
  std::string before = "* thresholds of every log\r\n";
  for (int i = 0; i < 800; ++i)
    before += "FORUM" + std::to_string(i) + "\\MES01=S100K,C300,T30\r\n";
  return before + "FORUM\\MES01=T1\r\nALL=S1M\r\n";
}

std::string configAfter() {
  const std::string before = configBefore();
  return before.substr(0, before.find("FORUM\\MES01=T1")) + "FORUM\\MES01=S5\r\nALL=S1M\r\n";
}

std::vector<Scene> scenes() {
  std::string newestFirst = descendingLog(101, 400);
  return {
      {"aging into an archive that ends in an end-of-file mark",
       {{"MES00.LOG", "CONNECT\r\n" + bigLog(101, 400)}, {"MES00.ALL", kOldArchive}},
       {"@MES00.LOG", "@MES00.ALL", "C150", "T99999"},
       {{"MES00.LOG", bigLog(251, 400)},
        {"MES00.ALL", "older text\r\nCONNECT\r\n" + bigLog(101, 250)}}},
      {"aging a log whose every message moves, into a new archive",
       {{"MES00.LOG", bigLog(101, 300)}, {"MES00.ALL", std::nullopt}},
       {"@MES00.LOG", "@MES00.ALL", "C0", "T99999"},
       {{"MES00.LOG", std::nullopt}, {"MES00.ALL", bigLog(101, 300)}}},
      {"dropping with flag D",
       {{"MES00.LOG", bigLog(101, 300)}, {"MES00.ALL", "kept\r\n"}},
       {"@MES00.LOG", "@MES00.ALL", "C100", "D", "T99999"},
       {{"MES00.LOG", bigLog(201, 300)}, {"MES00.ALL", "kept\r\n"}}},
      {"newest first with flag B",
       {{"MES00.LOG", newestFirst}, {"MES00.ALL", "old\r\n"}},
       {"@MES00.LOG", "@MES00.ALL", "C150", "B", "T99999"},
       {{"MES00.LOG", descendingLog(251, 400)},
        {"MES00.ALL", "old\r\n" + descendingLog(101, 250)}}},
      {"sorting with -S",
       {{"MES00.LOG", descendingLog(101, 400)}},
       {"@MES00.LOG", "-S"},
       {{"MES00.LOG", bigLog(101, 400)}}},
      {"-W replacing an entry of the configuration file",
       {{kConfigName, configBefore()}},
       {"@FORUM/MES01.LOG", "-W", "S5"},
       {{kConfigName, configAfter()}}},
      {"-W writing the first configuration file",
       {{kConfigName, std::nullopt}},
       {"@FORUM/MES01.LOG", "-W", "S5"},
       {{kConfigName, "FORUM\\MES01=S5\r\n"}}},
  };
}

bool writesALog(const Scene& scene) {
  return scene.before.contains("MES00.LOG");
}

// A file that exists is locked before it is read; a configuration file written for the first
// time has nothing to lock.
bool locksAFile(const Scene& scene) {
  for (const auto& [name, bytes] : scene.before) {
    if (bytes)
      return true;
  }
  return false;
}

TEST(LogfoldFailures, EveryFaultPointOfEveryRun) {
  for (const Scene& scene : scenes()) {
    for (const std::string op : {"write", "fsync", "rename", "flock", "ftruncate", "unlink"}) {
      const FaultCount count = runUnderFaults(scene, op);
      const std::string what = scene.name + ", " + op;
      ::testing::Test::RecordProperty(scene.name + " " + op,
                                      std::to_string(count.reached) + " reached, " +
                                          std::to_string(count.failedRuns) + " failed");
      if (op == "write" && !scene.name.starts_with("-W writing the first")) {
        // The large scenes take several buffer writes each: faults hit writes in mid-copy too.
        EXPECT_GT(count.failedRuns, 1) << what;
      } else if (op == "write" || op == "fsync" || op == "rename") {
        EXPECT_GT(count.failedRuns, 0) << what;
      } else if (op == "flock") {
        EXPECT_EQ(count.failedRuns > 0, locksAFile(scene)) << what;
      } else if (op == "ftruncate") {
        // Files are cut back only after another failure, which a single fault never is.
        EXPECT_EQ(count.reached, 0) << what;
      } else if (writesALog(scene)) {
        EXPECT_GT(count.reached, 0) << what;
      }
    }
  }
}

// With a limit on open descriptors every open of a run fails in turn, from the log's to the
// work file's: the Part's texts where they apply, and nothing changed.
TEST(LogfoldFailures, EveryOpenFailsInTurn) {
  struct Expectation {
    std::string sceneStart;
    std::string workFileText;  // what a run prints when only the work file cannot be created
  };
  const Expectation expectations[] = {
      {"aging into", "bak out err\r\nmain out err\r\n"},
      {"newest first", "bak out err\r\n"},
      {"sorting", "bak out err\r\n"},
      {"-W replacing", ".CFGopenfile err\r\n"},
  };
  for (const Scene& scene : scenes()) {
    const Expectation* expectation = nullptr;
    for (const Expectation& e : expectations) {
      if (scene.name.starts_with(e.sceneStart))
        expectation = &e;
    }
    if (expectation == nullptr)
      continue;
    bool workFileRefused = false;
    for (int limit = 4;; ++limit) {
      ASSERT_LT(limit, 64) << scene.name;
      TempDir dir;
      layOut(dir, scene.before);
      std::vector<std::string> args = {
          "-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\" \"$@\"", logfoldPath()};
      for (const std::string& arg : argumentsIn(dir, scene.args)) args.push_back(arg);
      auto result = testsupport::runProgram("/bin/sh", args, optionsIn(dir));
      const std::string what = scene.name + ", limit " + std::to_string(limit) + " " + result.err;
      EXPECT_TRUE(leftovers(dir, scene).empty()) << what;
      EXPECT_TRUE(noMessageLost(scene, snapshot(dir, scene), messagestarts::Outcome::Any)) << what;
      if (result.status == 127 && result.err.find("shared libraries") != std::string::npos)
        continue;  // too few descriptors for the program to be loaded at all
      if (result.status == 0) {
        EXPECT_EQ(snapshot(dir, scene), asIn(scene.after, scene)) << what;
        break;
      }
      EXPECT_EQ(result.status, 255) << what;
      EXPECT_NE(result.err.find("logfold: "), std::string::npos) << what;
      EXPECT_EQ(snapshot(dir, scene), asIn(scene.before, scene)) << what;
      workFileRefused = workFileRefused || result.out == expectation->workFileText;
    }
    EXPECT_TRUE(workFileRefused) << scene.name;
  }
}

// The log cannot take its new version, and then the archive's new text cannot be cut back
// either (two faults at once, injected by strace): the moved messages are in both files, and the
// run says so and fails.
TEST(LogfoldFailures, FailedCutBackLeavesTheMessagesInBoth) {
  if (!fileExists("/usr/bin/strace"))
    GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string log = "CONNECT\r\n" + bigLog(101, 400);
  writeFile(dir.file("MES00.LOG"), log);
  writeFile(dir.file("MES00.ALL"), kOldArchive);
  // A sanitized build cannot look for leaks under a tracer.
  testsupport::RunOptions underTrace;
  underTrace.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  auto result = testsupport::runProgram(
      "/usr/bin/strace",
      {"-f", "-o", dir.file("trace"), "-e", "trace=renameat2,ftruncate", "-e",
       "inject=renameat2:error=EIO:when=1", "-e", "inject=ftruncate:error=EIO:when=1",
       logfoldPath(), dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C150", "T99999"},
      underTrace);
  const std::string trace = readFile(dir.file("trace"));
  if (trace.find("(INJECTED)") == std::string::npos)
    GTEST_SKIP() << "strace cannot inject faults here: " << result.err;
  EXPECT_NE(trace.find("RENAME_EXCHANGE) = -1 EIO (Input/output error) (INJECTED)"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("ftruncate("), std::string::npos) << trace;
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "main out err\r\n");
  EXPECT_NE(result.err.find(dir.file("MES00.ALL") + ": the text appended by this run could not be "
                                                    "taken off again"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), log);
  EXPECT_EQ(readFile(dir.file("MES00.ALL")), "older text\r\nCONNECT\r\n" + bigLog(101, 250));
  EXPECT_TRUE(messagestarts::noMessageLost(
      {log, kOldArchive}, {readFile(dir.file("MES00.LOG")), readFile(dir.file("MES00.ALL"))},
      messagestarts::Outcome::Any));
}

}  // namespace
