// Every way a run fails, as a busy user meets them: the fixed text (if any) on standard output
// exactly as before, and one line in plain words on standard error that names the file and the
// reason, as the system gives it where it gives one. A dry run over the same files fails the
// same way, wherever it can tell without writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

// "Error:ログ、書庫、作業ファイルは別のファイルにしてください" and CR LF.
const std::string kSameFileOut =
    "Error:\x83\x8d\x83\x4f\x81\x41\x8f\x91\x8c\xc9\x81\x41\x8d\xec\x8b\xc6\x83\x74\x83\x40\x83\x43"
    "\x83\x8b\x82\xcd\x95\xca\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x82\xb5\x82\xc4\x82"
    "\xad"
    "\x82\xbe\x82\xb3\x82\xa2\r\n";
// "Error:ファイルが読めません" (followed by a space and the path).
const std::string kReadErrorPrefix =
    "Error:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1 ";
const std::string kNotRegular = "not a regular file (a device, FIFO, socket or directory); refused";
const std::string kPassageNotSaved = "the marked passage could not be saved (";
const std::string kPassageTail = "); nothing moved, the log and the archive are as they were";

const std::string kHLog = hMessage(1, "98/11/01") + hMessage(2, "98/12/05");
const std::string kPassageLog =
    plainStart("101") + plainDateLine("01", "98/11/01") + "\x1b&6Asaved\x1b&6@\r\n" + kTerminator;
const std::string kMLog = mMessage(mDated(1, "98/11/01"), 1) + mMessage(mDated(2, "98/12/05"), 2);

struct FailureCase {
  const char* name;
  std::string log;                              // written as MES00.LOG; empty: none
  std::function<void(const std::string&)> set;  // makes the rest of the scene in the directory
  std::vector<std::string> args;                // "@/" at the start of one is the directory
  int status = 0;
  std::string out;   // the fixed text, exactly
  std::string line;  // the one plain-words line, exactly, without its CR LF; "@/" as above
  // Run by an ordinary user (permissions mean nothing to root); root's runs use "nobody".
  bool unprivileged = false;
  // A dry run writes nothing, so it cannot meet a refusal of the directories it would write.
  bool dryRunSees = true;
  // The k-th read of MES00.LOG fails with EIO (at the system-call level, through strace).
  int readFault = 0;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
  *out << row.name;
}

std::string placed(std::string text, const std::string& directory) {
  if (std::size_t at = text.find("@/"); at != std::string::npos)
    text.replace(at, 1, directory);
  return text;
}

// The log of an ordinary user's run may be written by that user.
void logForAll(const std::string& directory) {
  ::chmod((directory + "/MES00.LOG").c_str(), 0666);
}

void makeDirectory(const std::string& path, std::filesystem::perms permissions) {
  std::filesystem::create_directory(path);
  std::filesystem::permissions(path, permissions);
}

constexpr auto kReadOnlyDirectory =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
    std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

void noScene(const std::string&) {}

std::vector<FailureCase> failureCases() {
  const std::string so = kOpenErrorOut;
  return {
      {"no argument",
       "",
       noScene,
       {},
       1,
       kUsageOut,
       "ageoff: no log and no archive given: ageoff log archive [option ...]; nothing moved "
       "(ageoff --help tells more)"},
      {"only the log",
       kHLog,
       noScene,
       {"MES00.LOG"},
       1,
       kUsageOut,
       "ageoff: MES00.LOG: no archive given: ageoff log archive [option ...]; nothing moved "
       "(ageoff --help tells more)"},
      {"a missing log",
       "",
       noScene,
       {"NONE.LOG", "MES00.ALL", "H", "0"},
       1,
       so,
       "ageoff: NONE.LOG: No such file or directory"},
      {"a log in a missing directory, by its full path",
       "",
       noScene,
       {"@/bbs/MES00.LOG", "@/bbs/MES00.ALL"},
       1,
       so,
       "ageoff: @/bbs/MES00.LOG: No such file or directory"},
      {"a log under a file",
       kHLog,
       noScene,
       {"MES00.LOG/MES00.LOG", "MES00.ALL", "H"},
       1,
       so,
       "ageoff: MES00.LOG/MES00.LOG: Not a directory"},
      {"a log that is a directory",
       "",
       [](const std::string& d) { std::filesystem::create_directory(d + "/LOGDIR"); },
       {"LOGDIR", "MES00.ALL", "0"},
       1,
       so,
       "ageoff: LOGDIR: " + kNotRegular},
      {"a log nobody may read",
       kHLog,
       [](const std::string& d) { ::chmod((d + "/MES00.LOG").c_str(), 0); },
       {"MES00.LOG", "MES00.ALL", "H", "0"},
       1,
       so,
       "ageoff: MES00.LOG: Permission denied",
       true},
      {"a read-only log",
       kHLog,
       [](const std::string& d) { ::chmod((d + "/MES00.LOG").c_str(), 0444); },
       {"MES00.LOG", "MES00.ALL", "H", "0"},
       1,
       so,
       "ageoff: MES00.LOG: Permission denied",
       true},
      {"a log with two names",
       kHLog,
       [](const std::string& d) {
         std::filesystem::create_hard_link(d + "/MES00.LOG", d + "/COPY.LOG");
       },
       {"MES00.LOG", "MES00.ALL", "H", "0"},
       1,
       "",
       "ageoff: MES00.LOG: has more than one name (hard links), which would keep the old text; "
       "refused"},
      {"an archive in a missing directory",
       kHLog,
       noScene,
       {"MES00.LOG", "missing/MES00.ALL", "H", "D98/12/01"},
       1,
       so,
       "ageoff: missing/MES00.ALL: No such file or directory"},
      {"an archive under a file",
       kHLog,
       noScene,
       {"MES00.LOG", "MES00.LOG/MES00.ALL", "H", "0"},
       1,
       so,
       "ageoff: MES00.LOG/MES00.ALL: Not a directory"},
      {"an archive that is a directory",
       kHLog,
       [](const std::string& d) { std::filesystem::create_directory(d + "/ARC"); },
       {"MES00.LOG", "ARC", "H", "0"},
       1,
       so,
       "ageoff: ARC: " + kNotRegular},
      {"a read-only archive",
       kHLog,
       [](const std::string& d) {
         logForAll(d);
         testsupport::writeFile(d + "/MES00.ALL", "old\r\n");
         ::chmod((d + "/MES00.ALL").c_str(), 0444);
       },
       {"MES00.LOG", "MES00.ALL", "H", "0"},
       1,
       so,
       "ageoff: MES00.ALL: Permission denied",
       true},
      {"an archive in a read-only directory",
       kHLog,
       [](const std::string& d) {
         logForAll(d);
         makeDirectory(d + "/ro", kReadOnlyDirectory);
       },
       {"MES00.LOG", "ro/MES00.ALL", "H", "0"},
       1,
       so,
       "ageoff: ro/MES00.ALL: Permission denied",
       true,
       false},
      {"an archive that is the log",
       kHLog,
       noScene,
       {"MES00.LOG", "./MES00.LOG", "H", "0"},
       1,
       kSameFileOut,
       "ageoff: ./MES00.LOG: is the log itself; the archive must be another file"},
      {"a passage beside an archive in a missing directory",
       kPassageLog,
       noScene,
       {"MES00.LOG", "missing/MES00.ALL", "D98/12/01"},
       2,
       kWriteErrorPrefix + "missing/1101.NPB\r\n",
       "ageoff: missing/1101.NPB: " + kPassageNotSaved + "No such file or directory" +
           kPassageTail},
      {"a passage beside an archive under a file",
       kPassageLog,
       noScene,
       {"MES00.LOG", "MES00.LOG/MES00.ALL", "D98/12/01"},
       2,
       kWriteErrorPrefix + "MES00.LOG/1101.NPB\r\n",
       "ageoff: MES00.LOG/1101.NPB: " + kPassageNotSaved + "Not a directory" + kPassageTail},
      {"a passage beside an archive in a read-only directory",
       kPassageLog,
       [](const std::string& d) {
         logForAll(d);
         makeDirectory(d + "/ro", kReadOnlyDirectory);
       },
       {"MES00.LOG", "ro/MES00.ALL", "D98/12/01"},
       2,
       kWriteErrorPrefix + "ro/1101.NPB\r\n",
       "ageoff: ro/1101.NPB: " + kPassageNotSaved + "Permission denied" + kPassageTail,
       true,
       false},
      {"no work file beside a log in a read-only directory",
       "",
       [](const std::string& d) {
         std::filesystem::create_directory(d + "/ro");
         testsupport::writeFile(d + "/ro/MES00.LOG", kHLog);
         ::chmod((d + "/ro/MES00.LOG").c_str(), 0666);
         std::filesystem::permissions(d + "/ro", kReadOnlyDirectory);
       },
       {"ro/MES00.LOG", "MES00.ALL", "H", "D98/12/01"},
       2,
       kWriteErrorPrefix + "ro/MES00.LOG\r\n",
       "ageoff: ro/MES00.LOG: no work file for its new version could be created beside it; the "
       "files are as they were: Permission denied",
       true,
       false},
      {"a log that cannot be read in the layout check",
       kHLog,
       noScene,
       {"MES00.LOG", "MES00.ALL", "H", "0"},
       2,
       kReadErrorPrefix + "MES00.LOG\r\n",
       "ageoff: MES00.LOG: could not be read: Input/output error; it is as it was",
       false,
       true,
       1},
      {"a log that cannot be read in the moving pass",
       kHLog,
       noScene,
       {"MES00.LOG", "MES00.ALL", "H", "0"},
       2,
       kReadErrorPrefix + "MES00.LOG\r\n",
       "ageoff: MES00.LOG: could not be read: Input/output error; it is as it was",
       false,
       true,
       5},
      {"an M log aged as plain",
       kMLog,
       noScene,
       {"MES00.LOG", "MES00.ALL", "D98/12/01"},
       1,
       "",
       "ageoff: no message of the plain layout in MES00.LOG; nothing moved; it looks like the M "
       "layout: give M"},
      {"an M log aged as H",
       kMLog,
       noScene,
       {"MES00.LOG", "MES00.ALL", "H"},
       1,
       "",
       "ageoff: no message of the H layout in MES00.LOG; nothing moved; it looks like the M "
       "layout: give M"},
      {"a lowercase h",
       kHLog,
       noScene,
       {"MES00.LOG", "MES00.ALL", "h"},
       2,
       "",
       "ageoff: h: not an option (H, M, d and a number of days, D and a date YY/MM/DD, or a "
       "number of messages to keep); nothing moved"},
      {"a misspelt long option",
       kHLog,
       noScene,
       {"MES00.LOG", "MES00.ALL", "--dryrun"},
       2,
       "",
       "ageoff: unknown option --dryrun"},
  };
}

class AgeoffFailureLines : public testing::TestWithParam<FailureCase> {};

// Lines of standard error that begin with the program's name: the plain-words lines.
std::vector<std::string> plainWordLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find("\r\n", start);
    if (end == std::string::npos)
      end = err.size();
    std::string line = err.substr(start, end - start);
    if (line.rfind("ageoff: ", 0) == 0)
      lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

testsupport::RunResult runCase(const FailureCase& c, const testsupport::TempDir& dir, bool dryRun) {
  std::vector<std::string> args;
  if (dryRun)
    args.push_back("--dry-run");
  for (const std::string& arg : c.args) args.push_back(placed(arg, dir.path()));
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  if (c.readFault > 0) {
    // The leak checker of a sanitized build does not work under a tracer.
    options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    args.insert(args.begin(),
                {"-f", "-o", dir.file("trace"), "-P", dir.file("MES00.LOG"), "-e", "trace=read",
                 "-e", "inject=read:error=EIO:when=" + std::to_string(c.readFault),
                 testsupport::programPath("ageoff")});
    return testsupport::runProgram("/usr/bin/strace", args, options);
  }
  if (!c.unprivileged || ::geteuid() != 0)
    return testsupport::runProgram(testsupport::programPath("ageoff"), args, options);
  // The directory is the run's to work in, as a user's own directory is.
  ::chmod(dir.path().c_str(), 0777);
  args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups",
                             testsupport::programPath("ageoff")});
  return testsupport::runProgram("/usr/bin/setpriv", args, options);
}

TEST_P(AgeoffFailureLines, TheFixedTextStaysAndOneLineNamesTheFileAndTheReason) {
  const FailureCase& c = GetParam();
  if (c.unprivileged && ::geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "root without setpriv: permissions cannot be tested";
  if (c.readFault > 0 && !std::filesystem::exists("/usr/bin/strace"))
    GTEST_SKIP() << "strace is not installed";
  for (bool dryRun : {false, true}) {
    if (dryRun && !c.dryRunSees)
      continue;
    testsupport::TempDir dir;
    if (!c.log.empty())
      testsupport::writeFile(dir.file("MES00.LOG"), c.log);
    c.set(dir.path());
    std::string where = std::string(c.name) + (dryRun ? " (dry run)" : "");
    auto run = runCase(c, dir, dryRun);
    if (c.readFault > 0) {
      EXPECT_EQ(occurrences(testsupport::readFile(dir.file("trace")), "(INJECTED)"), 1u) << where;
      std::filesystem::remove(dir.file("trace"));
    }
    EXPECT_EQ(run.status, c.status) << where << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << where;
    std::string line = placed(c.line, dir.path());
    EXPECT_EQ(plainWordLines(run.err), std::vector<std::string>{line}) << where << ": " << run.err;
    EXPECT_EQ(run.err.rfind(line + "\r\n", 0), 0u) << where << ": " << run.err;
    if (!c.log.empty()) {
      EXPECT_EQ(testsupport::readFile(dir.file("MES00.LOG")), c.log) << where;
    }
    EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL")) &&
                 testsupport::readFile(dir.file("MES00.ALL")) != "old\r\n")
        << where;
    EXPECT_EQ(workFilesIn(dir.path()), std::vector<std::string>{}) << where;
    EXPECT_FALSE(testsupport::fileExists(dir.file("1101.NPB"))) << where;
    // The scene's read-only directories are made removable again.
    ::chmod(dir.file("ro").c_str(), 0755);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AgeoffFailureLines, testing::ValuesIn(failureCases()),
                         ageoff_test::caseName<FailureCase>);

}  // namespace
