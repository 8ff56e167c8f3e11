// The output as a careless or busy user meets it: written aside and given its name only when
// complete and synced, whatever fails on the way; outputs behind links, their modes, devices,
// FIFOs and sockets, closed standard descriptors, and two runs at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "log_fixture.h"
#include "tabulo32/text_output.h"

namespace {

using namespace tabulo32test;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kPrefix = "\r\x1bT\a";
// ファイルが開けません。
const std::string kCannotOpen =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42";
const std::string kOldOutput = "a list the user marked\r\n";

// Logs of 8000 messages: every job's output is larger than one output chunk (256 KiB) and so
// takes several writes.
std::string plainLog() {
  LogBuilder log;
  for (int i = 1; i <= 8000; ++i) {
    log.add(threeDigitHeader(std::to_string(100 + i % 900), "Name", "Subject line"));
    log.add(dateLine());
    log.add("a body line of the message");
  }
  return log.bytes;
}

std::string hLayoutLog() {
  LogBuilder log;
  for (int i = 1; i <= 8000; ++i) {
    log.add(hHeader(std::to_string(100 + i % 900), "Subject line"));
    log.add("a body line");
    log.add("another body line");
  }
  return log.bytes;
}

// A one-message log and its type-m list.
const std::string kSmallLog = threeDigitHeader("001", "N", "S") + "\r\n" + dateLine() + "\r\n";
const std::string kSmallList =
    kFirstLine + "00000000 00001       N                S\r\n" + closingLine(kSmallLog.size());

struct Job {
  std::string options;
  bool hLayout;
};

const Job kJobs[] = {
    {"-tm", false}, {"-th", true},      {"-ta", false},
    {"-td", false}, {"-ti -F0", false}, {"-tp -U7", false},
};

std::string commandFor(const Job& job, const TempDir& dir) {
  return job.options + " -I" + dir.file("LOG") + " -O" + dir.file("OUT");
}

// What the job writes when nothing fails.
std::string outputWithoutFault(const Job& job, const std::string& log) {
  TempDir dir;
  writeFile(dir.file("LOG"), log);
  auto result = runTabulo({commandFor(job, dir)});
  EXPECT_EQ(result.status, 0) << job.options << result.err;
  return readFile(dir.file("OUT"));
}

constexpr int kEveryCall = 1 << 20;

// One fault point of the matrix: its operation, how the message names it, and how many of
// its first calls must fail the run. The later calls come after the new output took its name
// (the directory's sync; the lock of the work file, which only keeps other runs from sweeping
// it): such a run completes and the new output stands whole.
struct FaultPoint {
  std::string operation;
  std::string reason;
  int failingCallsWithOutput;  // the output exists and is replaced
  int failingCallsNewOutput;   // the output is written for the first time
  int reachedAtLeast;
  bool framedMessage;  // a refusal of -O, with the framed message before the reason
};

const FaultPoint kFaultPoints[] = {
    {"write", "could not be written", kEveryCall, kEveryCall, 2, false},
    {"fsync", "could not be written", 1, 1, 1, false},
    {"rename", "could not be replaced", kEveryCall, kEveryCall, 1, false},
    {"flock", "cannot be locked", 1, 0, 1, true},
};

void expectEveryFaultLeavesTheOutput(const Job& job, bool outputExists) {
  std::string log = job.hLayout ? hLayoutLog() : plainLog();
  std::string expected = outputWithoutFault(job, log);
  ASSERT_GT(expected.size(), tabulo32::kOutputChunk) << job.options;
  TempDir dir;
  writeFile(dir.file("LOG"), log);
  const std::string output = dir.file("OUT");
  for (const FaultPoint& point : kFaultPoints) {
    int failing = outputExists ? point.failingCallsWithOutput : point.failingCallsNewOutput;
    int reached = 0;
    for (int k = 1;; ++k) {
      if (outputExists)
        writeFile(output, kOldOutput);
      else
        std::filesystem::remove(output);
      bool injected = false;
      auto result = testsupport::runWithFault(testsupport::programPath("tabulo"),
                                              {commandFor(job, dir)}, point.operation, k, injected);
      std::string where = job.options + ", " + point.operation + " " + std::to_string(k);
      bool replaced = !injected || k > failing;
      std::set<std::string> names = {"LOG"};
      if (outputExists || replaced)
        names.insert("OUT");
      EXPECT_EQ(namesIn(dir.path()), names) << where;
      if (replaced) {
        EXPECT_EQ(result.status, 0) << where << result.err;
        EXPECT_EQ(readFile(output), expected) << where;
      } else {
        EXPECT_EQ(result.status, 1) << where;
        EXPECT_EQ(fileExists(output), outputExists) << where;
        EXPECT_EQ(readFile(output), outputExists ? kOldOutput : "") << where;
        EXPECT_NE(result.err.find("tabulo32: " + output + ": " + point.reason), std::string::npos)
            << where << ": " << result.err;
        EXPECT_EQ(result.err.find(kCannotOpen) != std::string::npos, point.framedMessage)
            << where << ": " << result.err;
      }
      if (!injected)
        break;
      ++reached;
    }
    EXPECT_GE(reached, point.reachedAtLeast) << job.options << ", " << point.operation;
  }
}

TEST(Tabulo32Output, EveryFaultLeavesTheOldOutputWhole) {
  for (const Job& job : kJobs) expectEveryFaultLeavesTheOutput(job, true);
}

TEST(Tabulo32Output, EveryFaultLeavesANewOutputUnmade) {
  expectEveryFaultLeavesTheOutput(kJobs[0], false);
  expectEveryFaultLeavesTheOutput(kJobs[5], false);
}

// Without input a job would write a list without messages, a terminator line or nothing:
// that never replaces an output that exists.
TEST(Tabulo32Output, AnExistingOutputStaysWhenTheInputIsMissing) {
  for (const Job& job : kJobs) {
    TempDir dir;
    writeFile(dir.file("OUT"), kOldOutput);
    auto result = runTabulo({job.options + " -I" + dir.file("LOG") + " -O" + dir.file("OUT")});
    EXPECT_EQ(result.status, 0) << job.options;
    EXPECT_EQ(result.err, kPrefix + kCannotOpen + ": " + dir.file("LOG") + "\r" +
                              "tabulo32: " + dir.file("LOG") + ": No such file or directory\r\n")
        << job.options;
    EXPECT_EQ(readFile(dir.file("OUT")), kOldOutput) << job.options;
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"OUT"}) << job.options;
  }
}

struct PlaceCase {
  bool throughLink;
  mode_t mode;
};

// The output is replaced in the directory of the file it names, with that file's mode; a
// symbolic link to it stays a link.
TEST(Tabulo32Output, IsReplacedWhereItLivesWithItsMode) {
  const PlaceCase cases[] = {{false, 0600}, {false, 0640}, {true, 0600}, {true, 0664}};
  for (const PlaceCase& c : cases) {
    std::string where = (c.throughLink ? "link, mode " : "mode ") + std::to_string(c.mode);
    TempDir dir;
    writeFile(dir.file("LOG"), kSmallLog);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("real")));
    std::string target = dir.file("real/LIST");
    writeFile(target, kOldOutput);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    std::string named = target;
    if (c.throughLink) {
      named = dir.file("LINK");
      ASSERT_EQ(::symlink("real/LIST", named.c_str()), 0);  // relative to the link's directory
    }
    auto result = runTabulo({"-tm -I" + dir.file("LOG") + " -O" + named});
    ASSERT_EQ(result.status, 0) << where << result.err;
    EXPECT_EQ(readFile(target), kSmallList) << where;
    struct stat status {};
    ASSERT_EQ(::lstat(target.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << where;
    EXPECT_EQ(status.st_mode & 07777, c.mode) << where;
    EXPECT_EQ(namesIn(dir.file("real")), std::set<std::string>{"LIST"}) << where;
    if (c.throughLink) {
      ASSERT_EQ(::lstat(named.c_str(), &status), 0);
      EXPECT_TRUE(S_ISLNK(status.st_mode)) << where;
      EXPECT_EQ(std::filesystem::read_symlink(named), "real/LIST") << where;
    }
  }
}

bool makeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
  bool bound = descriptor >= 0 &&
               ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (descriptor >= 0)
    ::close(descriptor);
  return bound;
}

mode_t fileTypeOf(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

struct RefusedOutput {
  std::string path;  // "%D" stands for the test's directory
  mode_t type;
  std::string reason;
};

// An output that is no regular file, or a file with a second name, is refused before
// anything is written, and stays what it was: the device a character device, the FIFO a FIFO.
TEST(Tabulo32Output, AnOutputThatIsNoPlainFileIsRefusedUntouched) {
  // A machine whose /dev/full is no device (some earlier run replaced it) cannot show this.
  ASSERT_EQ(fileTypeOf("/dev/full"), static_cast<mode_t>(S_IFCHR)) << "/dev/full is no device here";
  TempDir dir;
  writeFile(dir.file("LOG"), kSmallLog);
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("DIR")));
  ASSERT_TRUE(makeSocket(dir.file("SOCK")));
  writeFile(dir.file("HARD"), kOldOutput);
  ASSERT_EQ(::link(dir.file("HARD").c_str(), dir.file("HARD2").c_str()), 0);
  const std::set<std::string> names = namesIn(dir.path());
  const std::string notRegular = "not a regular file";
  const RefusedOutput cases[] = {
      {"/dev/full", S_IFCHR, notRegular},
      {dir.file("FIFO"), S_IFIFO, notRegular},
      {dir.file("DIR"), S_IFDIR, notRegular},
      {dir.file("SOCK"), S_IFSOCK, notRegular},
      {dir.file("HARD"), S_IFREG, "has more than one name"},
  };
  for (const RefusedOutput& c : cases) {
    for (const char* type : {"-tm", "-tp"}) {
      std::string where = std::string(type) + " -O" + c.path;
      auto result = runTabulo({std::string(type) + " -I" + dir.file("LOG") + " -O" + c.path});
      EXPECT_EQ(result.status, 1) << where;
      EXPECT_EQ(result.err.rfind(kPrefix + kCannotOpen + ": " + c.path + "\r", 0), 0u)
          << where << ": " << result.err;
      EXPECT_NE(result.err.find("tabulo32: " + c.path + ": " + c.reason), std::string::npos)
          << where << ": " << result.err;
      EXPECT_EQ(fileTypeOf(c.path), c.type) << where;
      EXPECT_EQ(namesIn(dir.path()), names) << where;
      EXPECT_TRUE(namesIn(dir.file("DIR")).empty()) << where;
    }
  }
  EXPECT_EQ(readFile(dir.file("HARD")), kOldOutput);
}

// An input that is no regular file would block (a FIFO) or never end (a device): it is
// refused like an input that cannot be opened, with the reason, and the call goes on without
// input.
TEST(Tabulo32Output, AnInputThatIsNoRegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("DIR")));
  for (const std::string& input : {dir.file("FIFO"), dir.file("DIR"), std::string("/dev/zero")}) {
    std::filesystem::remove(dir.file("OUT"));
    auto result = runTabulo({"-tm -I" + input + " -O" + dir.file("OUT")});
    EXPECT_EQ(result.status, 0) << input;
    EXPECT_EQ(result.err.rfind(kPrefix + kCannotOpen + ": " + input + "\r", 0), 0u)
        << input << ": " << result.err;
    EXPECT_NE(result.err.find("tabulo32: " + input + ": not a regular file"), std::string::npos)
        << input << ": " << result.err;
    EXPECT_EQ(readFile(dir.file("OUT")), kFirstLine + closingLine(0)) << input;
  }
  EXPECT_EQ(fileTypeOf(dir.file("FIFO")), static_cast<mode_t>(S_IFIFO));
}

struct NamedLikeWorkFile {
  std::string name;
  bool old;  // last written an hour ago, so no run can still be writing it
  bool removed;
};

// A killed run leaves its work file behind; the next run in that directory removes it. A
// user's file that only looks like one, and a fresh one that another run may be writing,
// stay.
TEST(Tabulo32Output, WorkFilesOfKilledRunsAreRemovedAndOtherFilesKept) {
  const NamedLikeWorkFile cases[] = {
      {"OUT.0123456789abcdef.work~", true, true},
      {"OTHER.LOG.fedcba9876543210.work~", true, true},
      {"OUT.0123456789abcdef.work~", false, false},
      {"OUT.work~", true, false},
      {"OUT.0123456789ABCDEF.work~", true, false},
  };
  for (const NamedLikeWorkFile& c : cases) {
    TempDir dir;
    writeFile(dir.file("LOG"), kSmallLog);
    writeFile(dir.file(c.name), "left behind\r\n");
    if (c.old) {
      std::filesystem::last_write_time(
          dir.file(c.name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    auto result = runTabulo({"-tm -I" + dir.file("LOG") + " -O" + dir.file("OUT")});
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(readFile(dir.file("OUT")), kSmallList) << c.name;
    EXPECT_EQ(fileExists(dir.file(c.name)), !c.removed) << c.name;
  }
}

// With standard error closed, a file opened for the output could take its number and receive
// the messages that follow (here the one about the missing input after -O).
TEST(Tabulo32Output, ClosedStandardDescriptorsKeepMessagesOutOfTheOutput) {
  for (const char* closing : {"exec 2>&-", "exec 0<&- 1>&- 2>&-"}) {
    TempDir dir;
    writeFile(dir.file("LOG"), kSmallLog);
    auto result = testsupport::runProgram(
        "/bin/sh",
        {"-c", std::string(closing) + "; exec \"$0\" \"$@\"", testsupport::programPath("tabulo"),
         "-tm -O" + dir.file("OUT1") + " -I" + dir.file("missing"),
         "-O" + dir.file("OUT2") + " -I" + dir.file("LOG"), "-X"});
    EXPECT_EQ(result.status, 2) << closing;
    EXPECT_EQ(readFile(dir.file("OUT1")), kFirstLine + closingLine(0)) << closing;
    EXPECT_EQ(readFile(dir.file("OUT2")), kSmallList) << closing;
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"LOG", "OUT1", "OUT2"})) << closing;
  }
}

// Two runs writing one output at once: the second waits for the first, and the output is one
// whole list.
TEST(Tabulo32Output, TwoRunsWritingOneOutputAtOnceLeaveOneWholeList) {
  Job job{"-tm", false};
  std::string expected = outputWithoutFault(job, plainLog());
  TempDir dir;
  writeFile(dir.file("LOG"), plainLog());
  writeFile(dir.file("OUT"), kOldOutput);
  auto result = testsupport::runProgram(
      "/bin/sh",
      {"-c", "\"$0\" \"$1\" & first=$!; \"$0\" \"$1\"; second=$?; wait $first; echo $? $second",
       testsupport::programPath("tabulo"), commandFor(job, dir)});
  EXPECT_EQ(result.out, "0 0\n") << result.err;
  EXPECT_EQ(readFile(dir.file("OUT")), expected);
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"LOG", "OUT"}));
}

// Another run holding the output's lock (any tool of the suite): the call waits a few seconds,
// then gives up and leaves the output alone.
TEST(Tabulo32Output, AnOutputLockedByAnotherRunIsLeftAlone) {
  TempDir dir;
  writeFile(dir.file("LOG"), kSmallLog);
  writeFile(dir.file("OUT"), kOldOutput);
  int held = ::open(dir.file("OUT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  auto result = runTabulo({"-tm -I" + dir.file("LOG") + " -O" + dir.file("OUT")});
  ::close(held);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind(kPrefix + kCannotOpen + ": " + dir.file("OUT") + "\r", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("tabulo32: " + dir.file("OUT") + ": in use by another run"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(readFile(dir.file("OUT")), kOldOutput);
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"LOG", "OUT"}));
}

}  // namespace
