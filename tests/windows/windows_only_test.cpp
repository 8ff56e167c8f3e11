// What only the Windows builds do, checked on the .exe files under Wine: the configuration
// file beside the program whatever its name and directory, directory names in Shift-JIS under
// a Japanese code page, and a capture that creates the log while a run gives it its new text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::RunOptions;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kFirst = "  101 ABC01234  95/01/02 first\r\n";
const std::string kSecond = "  102 ABC01234  95/01/02 second\r\n";

// The tests need the Windows programs: BBSLOG_PROGRAM_DIR names them.
void requireWindowsPrograms() {
  const char* directory = std::getenv("BBSLOG_PROGRAM_DIR");
  ASSERT_TRUE(directory != nullptr && *directory != '\0')
      << "run through tools/windows/run_windows_tests.sh";
}

bool japaneseLocaleExists() {
  return std::system("locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'") == 0;
}

// The configuration file is the program's own path with ".CFG": a copy named tool.exe in a
// directory with a dot in its name reads and writes win.dotted\tool.CFG, not a name cut at
// the first dot.
TEST(WindowsConfiguration, FileBesideTheProgramWhateverItsName) {
  requireWindowsPrograms();
  TempDir dir;
  std::filesystem::create_directories(dir.file("win.dotted"));
  std::filesystem::create_directories(dir.file("HOST/FORUM"));
  const std::string program = dir.file("win.dotted/tool.exe");
  std::filesystem::copy_file(testsupport::programPath("logfold"), program);
  const std::string log = dir.file("HOST/FORUM/MES01.LOG");
  writeFile(log, kFirst + kSecond);
  RunOptions options;
  options.unsetEnvironment = {"LOGFOLD_CFG"};

  auto written = runProgram(program, {log, "-W", "C1,T99999"}, options);
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(readFile(dir.file("win.dotted/tool.CFG")), "FORUM\\MES01=C1,T99999\r\n");
  EXPECT_EQ(checks::namesIn(dir.path()), (std::vector<std::string>{"HOST", "win.dotted"}));

  auto printed = runProgram(program, {log, "-R"}, options);
  EXPECT_EQ(printed.out, "C1,T99999\r\n");
  auto aged = runProgram(program, {log, dir.file("HOST/FORUM/MES01.ALL")}, options);
  EXPECT_EQ(aged.status, 0) << aged.err;
  EXPECT_EQ(readFile(log), kSecond);
  EXPECT_EQ(readFile(dir.file("HOST/FORUM/MES01.ALL")), kFirst);
}

// Under a Japanese locale Wine gives the programs code page 932: a directory named 表 reaches
// them as 95 5C, whose trail byte is no separator. The key, the directory line and the .NPB
// file of a passage all keep the whole name. (On disk Wine keeps the name in UTF-8.)
TEST(WindowsJapaneseNames, ATrailByteIsNoSeparator) {
  requireWindowsPrograms();
  if (!japaneseLocaleExists())
    GTEST_SKIP() << "no ja_JP.UTF-8 locale (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)";
  TempDir dir;
  const std::string name = "\xe8\xa1\xa8";  // 表 in UTF-8: its Shift-JIS form is 95 5C
  const std::string shiftJis = "\x95\x5c";
  std::filesystem::create_directories(dir.file("HOST/" + name));
  const std::string log = dir.file("HOST/" + name + "/MES01.LOG");
  const std::string cfg = dir.file("LOGFOLD.CFG");
  writeFile(log, kFirst + kSecond);
  RunOptions options;
  options.environment = {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}, {"LOGFOLD_CFG", cfg}};
  const std::string logfold = testsupport::programPath("logfold");

  EXPECT_EQ(runProgram(logfold, {log, "-W", "C7"}, options).status, 0);
  EXPECT_EQ(runProgram(logfold, {log, "-WD", "C1,T99999"}, options).status, 0);
  EXPECT_EQ(readFile(cfg), shiftJis + "\\MES01=C7\r\n" + shiftJis + "\\=C1,T99999\r\n");
  EXPECT_EQ(runProgram(logfold, {log, "-RD"}, options).out, "C1,T99999\r\n");

  writeFile(cfg, "ALL=C9,T99999\r\n" + shiftJis + "\\=C1,T99999\r\n");
  auto aged = runProgram(logfold, {log, dir.file("HOST/" + name + "/MES01.ALL")}, options);
  EXPECT_EQ(aged.status, 0) << aged.err;
  EXPECT_EQ(readFile(log), kSecond);
  EXPECT_EQ(readFile(dir.file("HOST/" + name + "/MES01.ALL")), kFirst);

  // A passage of a log aged into the directory lands beside its archive.
  const std::string plain =
      "123/      ABC01234 title\r\n 01    98/12/05 10:00\r\n"
      "\x1b&6Apassage\x1b&6@\r\n \x08\r\n";
  const std::string plainLog = dir.file("HOST/" + name + "/MES00.LOG");
  writeFile(plainLog, plain);
  auto saved =
      runProgram(testsupport::programPath("ageoff"),
                 {plainLog, dir.file("HOST/" + name + "/MES00.ALL"), "D98/12/01"}, options);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(readFile(dir.file("HOST/" + name + "/1123.NPB")), "passage");
  EXPECT_FALSE(fileExists(dir.file("HOST/1123.NPB")));
}

// Windows cannot give a file a name that is open in the same process, so a commit renames the
// old log aside before the new version takes its name. A capture that creates the log in that
// moment (here a Linux thread creating it whenever it is missing) finds its file kept: the run
// fails, the old version stays beside it as a .kept file, and no message is lost.
TEST(WindowsCommitGap, ALogCreatedDuringTheCommitIsKept) {
  requireWindowsPrograms();
  TempDir dir;
  const std::string log = dir.file("MES01.LOG");
  const std::string archive = dir.file("MES01.ALL");
  const std::string cfg = dir.file("LOGFOLD.CFG");
  writeFile(cfg, "ALL=C1,T99999\r\n");
  RunOptions options;
  options.environment = {{"LOGFOLD_CFG", cfg}};

  int kept = 0;
  for (int run = 0; run < 20; ++run) {
    std::filesystem::remove(archive);
    for (const std::string& name : checks::namesIn(dir.path()))
      if (name.ends_with(".kept"))
        std::filesystem::remove(dir.file(name));
    writeFile(log, kFirst + kSecond);
    const std::string raced = "  9" + std::to_string(10 + run) + " ABC01234  95/01/02 raced\r\n";
    std::atomic<bool> stop = false;
    std::atomic<bool> created = false;
    std::thread capture([&] {
      while (!stop && !created) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
          continue;
        created = ::write(fd, raced.data(), raced.size()) == static_cast<ssize_t>(raced.size());
        ::close(fd);
      }
    });
    auto aged = runProgram(testsupport::programPath("logfold"), {log, archive}, options);
    stop = true;
    capture.join();

    std::string everything = readFile(log) + readFile(archive);
    bool keptFile = false;
    for (const std::string& name : checks::namesIn(dir.path())) {
      if (!name.ends_with(".kept"))
        continue;
      keptFile = true;
      everything += readFile(dir.file(name));
    }
    SCOPED_TRACE("run " + std::to_string(run) + ": " + aged.err);
    for (const std::string& message : {kFirst, kSecond})
      EXPECT_NE(everything.find(message), std::string::npos);
    if (created) {
      EXPECT_NE(everything.find(raced), std::string::npos);
      EXPECT_TRUE(keptFile);
      EXPECT_EQ(aged.status, 255);
      EXPECT_NE(aged.err.find("another program created it while it was replaced"),
                std::string::npos);
      ++kept;
    } else {
      EXPECT_EQ(aged.status, 0);
      EXPECT_FALSE(keptFile);
      EXPECT_EQ(readFile(log), kSecond);
      EXPECT_EQ(readFile(archive), kFirst);
    }
  }
  std::cout << "the capture hit the commit in " << kept << " of 20 runs\n";
}

}  // namespace
