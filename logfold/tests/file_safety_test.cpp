// Whole-program tests of how logfold treats the files it changes, as a careless user meets
// them: a log or configuration file behind a symbolic link, a hard-linked log, private
// permissions, files that merely have a work file's name, an archive that is the log, devices and
// FIFOs, work files a killed run left, and standard descriptors closed when logfold starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::string message(int number) {
  char header[64];
  std::snprintf(header, sizeof header, "%5d ABC01234  95/01/02 subject\r\n", number);
  return header + ("body of " + std::to_string(number) + "\r\n");
}

std::string messages(int from, int to) {
  std::string log;
  for (int i = from; i <= to; ++i) log += message(i);
  return log;
}

std::string descending(int from, int to) {
  std::string log;
  for (int i = to; i >= from; --i) log += message(i);
  return log;
}

std::string logfoldPath() {
  return testsupport::programPath("logfold");
}

testsupport::RunResult logfold(const std::vector<std::string>& args,
                               const testsupport::RunOptions& options = {}) {
  return testsupport::runProgram(logfoldPath(), args, options);
}

testsupport::RunOptions withConfig(const std::string& path) {
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", path}};
  return options;
}

// The names in a directory that end like a work file or a file kept aside.
std::vector<std::string> workFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : checks::namesIn(directory)) {
    if (name.ends_with("~") || name.ends_with(".kept"))
      names.push_back(name);
  }
  return names;
}

unsigned permissionsOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

bool isSymbolicLink(const std::string& path) {
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

// The three runs that replace a log: aging, newest first, sorting. Each is given the log of
// descending(101, 105), a path, and an archive path.
struct Rewrite {
  std::string name;
  std::vector<std::string> items;  // after the log (and the archive, when archived is set)
  bool archived;
  std::string logAfter;
  std::string archiveAfter;
};

std::vector<Rewrite> rewrites() {
  return {
      {"aging", {"C2", "T99999"}, true, descending(101, 102), descending(103, 105)},
      {"newest first", {"C2", "B", "T99999"}, true, descending(104, 105), descending(101, 103)},
      {"sorting", {"-S"}, false, messages(101, 105), ""},
  };
}

std::vector<std::string> argumentsOf(const Rewrite& rewrite, const std::string& log,
                                     const std::string& archive) {
  std::vector<std::string> args = {log};
  if (rewrite.archived)
    args.push_back(archive);
  args.insert(args.end(), rewrite.items.begin(), rewrite.items.end());
  return args;
}

// A log reached through a symbolic link is replaced where the link points; the link stays.
TEST(LogfoldFileSafety, LogBehindASymbolicLink) {
  for (const Rewrite& rewrite : rewrites()) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    writeFile(dir.file("real/MES00.LOG"), descending(101, 105));
    std::filesystem::create_symlink("real/MES00.LOG", dir.file("MES00.LOG"));
    auto result = logfold(argumentsOf(rewrite, dir.file("MES00.LOG"), dir.file("MES00.ALL")));
    EXPECT_EQ(result.status, 0) << rewrite.name << result.err;
    EXPECT_TRUE(isSymbolicLink(dir.file("MES00.LOG"))) << rewrite.name;
    EXPECT_EQ(std::filesystem::read_symlink(dir.file("MES00.LOG")), "real/MES00.LOG");
    EXPECT_EQ(readFile(dir.file("real/MES00.LOG")), rewrite.logAfter) << rewrite.name;
    EXPECT_EQ(readFile(dir.file("MES00.ALL")), rewrite.archiveAfter) << rewrite.name;
    EXPECT_TRUE(workFilesIn(dir.file("real")).empty()) << rewrite.name;
    EXPECT_TRUE(workFilesIn(dir.path()).empty()) << rewrite.name;
  }
}

// A log with a second name is refused: the other name would keep the old text.
TEST(LogfoldFileSafety, HardLinkedLogIsRefused) {
  for (const Rewrite& rewrite : rewrites()) {
    TempDir dir;
    const std::string log = descending(101, 105);
    writeFile(dir.file("MES00.LOG"), log);
    std::filesystem::create_hard_link(dir.file("MES00.LOG"), dir.file("COPY.LOG"));
    auto result = logfold(argumentsOf(rewrite, dir.file("MES00.LOG"), dir.file("MES00.ALL")));
    EXPECT_EQ(result.status, 255) << rewrite.name;
    EXPECT_EQ(result.out, "") << rewrite.name;
    EXPECT_EQ(result.err, "logfold: " + dir.file("MES00.LOG") +
                              ": has more than one name (hard links), which would keep the old "
                              "text; refused\r\n")
        << rewrite.name;
    EXPECT_EQ(readFile(dir.file("MES00.LOG")), log) << rewrite.name;
    EXPECT_EQ(readFile(dir.file("COPY.LOG")), log) << rewrite.name;
    EXPECT_FALSE(fileExists(dir.file("MES00.ALL"))) << rewrite.name;
  }
}

// The new log, and the new configuration file, keep the old one's permission bits.
TEST(LogfoldFileSafety, PermissionsAreKept) {
  for (const unsigned mode : {0600u, 0640u, 0604u}) {
    for (const Rewrite& rewrite : rewrites()) {
      TempDir dir;
      writeFile(dir.file("MES00.LOG"), descending(101, 105));
      ::chmod(dir.file("MES00.LOG").c_str(), mode);
      auto result = logfold(argumentsOf(rewrite, dir.file("MES00.LOG"), dir.file("MES00.ALL")));
      EXPECT_EQ(result.status, 0) << rewrite.name;
      EXPECT_EQ(readFile(dir.file("MES00.LOG")), rewrite.logAfter) << rewrite.name;
      EXPECT_EQ(permissionsOf(dir.file("MES00.LOG")), mode) << rewrite.name;
    }
    TempDir dir;
    writeFile(dir.file("LOGFOLD.CFG"), "ALL=S1M\r\n");
    ::chmod(dir.file("LOGFOLD.CFG").c_str(), mode);
    auto written =
        logfold({dir.file("F/MES01.LOG"), "-W", "S5"}, withConfig(dir.file("LOGFOLD.CFG")));
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(readFile(dir.file("LOGFOLD.CFG")), "ALL=S1M\r\nF\\MES01=S5\r\n");
    EXPECT_EQ(permissionsOf(dir.file("LOGFOLD.CFG")), mode);
  }
}

// Files that merely have the name a work file starts with are a user's own: a file, a link to
// another file and a directory named _LOGFOLD.DAT, and LOGFOLD.BAK beside the configuration
// file, all stay as they were.
TEST(LogfoldFileSafety, FilesNamedLikeTheWorkFileAreUntouched) {
  for (const Rewrite& rewrite : rewrites()) {
    TempDir dir;
    writeFile(dir.file("MES00.LOG"), descending(101, 105));
    std::filesystem::create_directory(dir.file("sub"));
    writeFile(dir.file("sub/MES00.LOG"), descending(101, 105));
    writeFile(dir.file("_LOGFOLD.DAT"), "the user's own file\r\n");
    writeFile(dir.file("other.txt"), "behind the link\r\n");
    std::filesystem::create_symlink("../other.txt", dir.file("sub/_LOGFOLD.DAT"));
    auto result = logfold(argumentsOf(rewrite, dir.file("MES00.LOG"), dir.file("MES00.ALL")));
    EXPECT_EQ(result.status, 0) << rewrite.name;
    auto inSub = logfold(argumentsOf(rewrite, dir.file("sub/MES00.LOG"), dir.file("sub.ALL")));
    EXPECT_EQ(inSub.status, 0) << rewrite.name;
    EXPECT_EQ(readFile(dir.file("MES00.LOG")), rewrite.logAfter) << rewrite.name;
    EXPECT_EQ(readFile(dir.file("sub/MES00.LOG")), rewrite.logAfter) << rewrite.name;
    EXPECT_EQ(readFile(dir.file("_LOGFOLD.DAT")), "the user's own file\r\n") << rewrite.name;
    EXPECT_TRUE(isSymbolicLink(dir.file("sub/_LOGFOLD.DAT"))) << rewrite.name;
    EXPECT_EQ(readFile(dir.file("other.txt")), "behind the link\r\n") << rewrite.name;
  }
  // A directory of that name is no obstacle either.
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), descending(101, 105));
  std::filesystem::create_directory(dir.file("_LOGFOLD.DAT"));
  writeFile(dir.file("_LOGFOLD.DAT/keep"), "x");
  auto result = logfold({dir.file("MES00.LOG"), "-S"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), messages(101, 105));
  EXPECT_EQ(readFile(dir.file("_LOGFOLD.DAT/keep")), "x");
  // The configuration file's ".BAK" name.
  writeFile(dir.file("LOGFOLD.BAK"), "the user's backup\r\n");
  auto written =
      logfold({dir.file("F/MES01.LOG"), "-W", "S5"}, withConfig(dir.file("LOGFOLD.CFG")));
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(readFile(dir.file("LOGFOLD.CFG")), "F\\MES01=S5\r\n");
  EXPECT_EQ(readFile(dir.file("LOGFOLD.BAK")), "the user's backup\r\n");
}

// A log named like the work file, or an archive of that name, is an ordinary file.
TEST(LogfoldFileSafety, WorkFileNameAsLogOrArchive) {
  TempDir dir;
  writeFile(dir.file("_LOGFOLD.DAT"), descending(101, 105));
  auto sorted = logfold({dir.file("_LOGFOLD.DAT"), "-S"});
  EXPECT_EQ(sorted.status, 0);
  EXPECT_EQ(readFile(dir.file("_LOGFOLD.DAT")), messages(101, 105));
  std::filesystem::rename(dir.file("_LOGFOLD.DAT"), dir.file("MES00.LOG"));
  writeFile(dir.file("_LOGFOLD.DAT"), "older text\r\n");
  auto aged = logfold({dir.file("MES00.LOG"), dir.file("_LOGFOLD.DAT"), "C2", "T99999"});
  EXPECT_EQ(aged.status, 0);
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), messages(104, 105));
  EXPECT_EQ(readFile(dir.file("_LOGFOLD.DAT")), "older text\r\n" + messages(101, 103));
  EXPECT_TRUE(workFilesIn(dir.path()).empty());
}

// An archive that is the log itself, under any name, is refused before anything is written.
TEST(LogfoldFileSafety, ArchiveThatIsTheLogIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink("MES00.LOG", dir.file("LINK.ALL"));
  const std::string log = messages(101, 105);
  struct Case {
    std::string archive;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {dir.file("MES00.LOG"), {"C2", "T99999"}},
      {dir.file("MES00.LOG"), {"C2", "B", "T99999"}},
      {dir.file("sub/../MES00.LOG"), {"C2", "T99999"}},
      {dir.file("LINK.ALL"), {"C2", "T99999"}},
      {dir.file("LINK.ALL"), {"C0", "T99999"}},
  };
  for (const Case& c : cases) {
    writeFile(dir.file("MES00.LOG"), log);
    std::vector<std::string> args = {dir.file("MES00.LOG"), c.archive};
    args.insert(args.end(), c.items.begin(), c.items.end());
    auto result = logfold(args);
    const std::string what = c.archive + " " + ::testing::PrintToString(c.items);
    EXPECT_EQ(result.status, 255) << what;
    EXPECT_EQ(result.out, "") << what;
    EXPECT_EQ(result.err,
              "logfold: " + c.archive + ": is the log itself; the archive must be another file\r\n")
        << what;
    EXPECT_EQ(readFile(dir.file("MES00.LOG")), log) << what;
    EXPECT_TRUE(isSymbolicLink(dir.file("LINK.ALL"))) << what;
    EXPECT_TRUE(workFilesIn(dir.path()).empty()) << what;
  }
}

// Runs a program under /usr/bin/timeout, so that a run that would block on a FIFO ends the test
// with status 124 instead of hanging it.
testsupport::RunResult logfoldWithin(const std::vector<std::string>& args,
                                     const testsupport::RunOptions& options = {}) {
  std::vector<std::string> all = {"20", logfoldPath()};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/timeout", all, options);
}

// Only regular files are read, replaced or appended to: a FIFO or a device as the log, the
// archive or the configuration file is refused without blocking, and stays what it was.
TEST(LogfoldFileSafety, DevicesAndFifosAreRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0600), 0);
  writeFile(dir.file("MES00.LOG"), messages(101, 105));
  struct Case {
    std::vector<std::string> args;
    std::string config;
    std::string out;
  };
  const std::string fifo = dir.file("FIFO");
  const std::string log = dir.file("MES00.LOG");
  const Case cases[] = {
      {{fifo}, "", "non file err\r\n"},
      {{fifo, dir.file("A.ALL"), "C1"}, "", "non file err\r\n"},
      {{fifo, "-S"}, "", "non file err\r\n"},
      {{log, fifo, "C2", "T99999"}, "", "outopen err\r\nlogfoldout err\r\n"},
      {{log, fifo, "C2", "B", "T99999"}, "", "outopen err\r\n"},
      {{log, "/dev/null", "C2", "T99999"}, "", "outopen err\r\nlogfoldout err\r\n"},
      {{dir.file("F/MES01.LOG"), "-W", "S1"}, "/dev/full", ".CFGopenfile err\r\n"},
      {{dir.file("F/MES01.LOG"), "-W", "S1"}, fifo, ".CFGopenfile err\r\n"},
      {{dir.file("F/MES01.LOG"), "-R"}, fifo, "\x96\xa2\x90\xdd\x92\xe8\r\n"},
      {{log, dir.file("A.ALL")}, fifo, "non .CFGfile err\r\n"},
  };
  for (const Case& c : cases) {
    auto result =
        logfoldWithin(c.args, withConfig(c.config.empty() ? dir.file("L.CFG") : c.config));
    const std::string what = ::testing::PrintToString(c.args) + " " + c.config;
    EXPECT_EQ(result.status, 255) << what;
    EXPECT_EQ(result.out, c.out) << what;
    EXPECT_EQ(readFile(log), messages(101, 105)) << what;
    EXPECT_FALSE(fileExists(dir.file("A.ALL"))) << what;
  }
  struct stat status {};
  ASSERT_EQ(::stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  ASSERT_EQ(::lstat(dir.file("FIFO").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A work file of a killed run (its name, a minute old, locked by nobody) is removed by the next
// run that writes a work file in that directory; a work file another run holds, and the user's
// own _LOGFOLD.DAT, stay.
TEST(LogfoldFileSafety, StaleWorkFilesAreRemoved) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), messages(101, 105));
  writeFile(dir.file("_LOGFOLD.DAT"), "the user's own file\r\n");
  const std::string stale = dir.file("_LOGFOLD.DAT.0123456789abcdef.work~");
  const std::string held = dir.file("_LOGFOLD.DAT.fedcba9876543210.work~");
  const std::string staleBackup = dir.file("LOGFOLD.BAK.00112233445566ff.work~");
  for (const std::string& path : {stale, held, staleBackup}) {
    writeFile(path, "left by a killed run\r\n");
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  }
  int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  auto result = logfold({dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C2", "T99999"});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(fileExists(stale));
  EXPECT_TRUE(fileExists(held));
  EXPECT_EQ(readFile(dir.file("_LOGFOLD.DAT")), "the user's own file\r\n");
  EXPECT_EQ(readFile(dir.file("MES00.LOG")), messages(104, 105));
  ::close(holder);
  auto written =
      logfold({dir.file("F/MES01.LOG"), "-W", "S5"}, withConfig(dir.file("LOGFOLD.CFG")));
  EXPECT_EQ(written.status, 0);
  EXPECT_FALSE(fileExists(staleBackup));
  EXPECT_FALSE(fileExists(held));
  EXPECT_TRUE(workFilesIn(dir.path()).empty());
}

// A configuration file reached through a symbolic link is replaced where the link points.
TEST(LogfoldFileSafety, ConfigurationBehindASymbolicLink) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("dotfiles"));
  writeFile(dir.file("dotfiles/logfold.CFG"), "ALL=S1M\r\n");
  std::filesystem::create_symlink("dotfiles/logfold.CFG", dir.file("LOGFOLD.CFG"));
  auto written =
      logfold({dir.file("F/MES01.LOG"), "-W", "S5"}, withConfig(dir.file("LOGFOLD.CFG")));
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(isSymbolicLink(dir.file("LOGFOLD.CFG")));
  EXPECT_EQ(readFile(dir.file("dotfiles/logfold.CFG")), "ALL=S1M\r\nF\\MES01=S5\r\n");
  EXPECT_TRUE(workFilesIn(dir.file("dotfiles")).empty());
}

// Runs logfold with its standard input, output and error closed, as a careless front end may
// start it; with a fault when op is not empty.
testsupport::RunResult runWithoutStandardDescriptors(const std::vector<std::string>& args,
                                                     const testsupport::RunOptions& options,
                                                     const std::string& op = "", int k = 0) {
  std::vector<std::string> all = {"-c", "exec \"$0\" \"$@\" <&- >&- 2>&-", logfoldPath()};
  all.insert(all.end(), args.begin(), args.end());
  if (op.empty())
    return testsupport::runProgram("/bin/sh", all, options);
  bool injected = false;
  auto result = testsupport::runWithFault("/bin/sh", all, op, k, injected, options);
  EXPECT_TRUE(injected) << op << " " << k;
  return result;
}

// With descriptors 0, 1 and 2 closed, the files logfold opens never take their numbers: no
// message it prints lands in the log, the archive or the configuration file.
TEST(LogfoldFileSafety, ClosedStandardDescriptors) {
  struct Case {
    std::string what;
    std::vector<std::string> items;  // after the log and the archive
    std::string op;                  // a fault, so that the run fails and prints its reasons
    int k;
    int status;
    std::string logAfter;
    std::string archiveAfter;
  };
  const std::string log = descending(101, 105);
  const Case cases[] = {
      {"aging", {"C2", "T99999"}, "", 0, 0, descending(101, 102), "old\r\n" + descending(103, 105)},
      {"aging whose rename fails", {"C2", "T99999"}, "rename", 1, 255, log, "old\r\n"},
      {"aging whose archive write fails", {"C2", "T99999"}, "write", 1, 255, log, "old\r\n"},
      {"newest first whose rename fails", {"C2", "B", "T99999"}, "rename", 1, 255, log, "old\r\n"},
      {"summary", {}, "", 0, 0, log, "old\r\n"},
      {"an archive that is the log", {}, "", 0, 255, log, "old\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir.file("MES00.LOG"), log);
    writeFile(dir.file("MES00.ALL"), "old\r\n");
    std::vector<std::string> args = {dir.file("MES00.LOG")};
    if (c.what == "an archive that is the log")
      args.insert(args.end(), {dir.file("MES00.LOG"), "C2", "T99999"});
    else if (!c.items.empty())
      args.push_back(dir.file("MES00.ALL"));
    args.insert(args.end(), c.items.begin(), c.items.end());
    auto result = runWithoutStandardDescriptors(args, {}, c.op, c.k);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(readFile(dir.file("MES00.LOG")), c.logAfter) << c.what;
    EXPECT_EQ(readFile(dir.file("MES00.ALL")), c.archiveAfter) << c.what;
    EXPECT_TRUE(workFilesIn(dir.path()).empty()) << c.what;
  }
  for (const std::string op : {"", "rename"}) {
    TempDir dir;
    writeFile(dir.file("LOGFOLD.CFG"), "ALL=S1M\r\n");
    auto result = runWithoutStandardDescriptors({dir.file("F/MES01.LOG"), "-W", "S5"},
                                                withConfig(dir.file("LOGFOLD.CFG")), op, 1);
    EXPECT_EQ(result.status, op.empty() ? 0 : 255) << op;
    EXPECT_EQ(readFile(dir.file("LOGFOLD.CFG")),
              op.empty() ? "ALL=S1M\r\nF\\MES01=S5\r\n" : "ALL=S1M\r\n")
        << op;
  }
}

}  // namespace
