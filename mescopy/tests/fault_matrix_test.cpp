// The fault matrix of mescopy: every write, sync, rename, lock, truncation and removal of a
// run fails in turn, for each way the New MES File is written. After a failure every file is
// byte for byte what it was, no work file is left and the status says failure; a run that
// goes on past a fault it can bear (the sync of a directory, say) has written the right file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kWriteFailed = "2:Can't write New MES File.\r\n";

// A MES File of some megabytes, so that the output takes several writes, and a header list
// that marks its second message.
struct BigFixture {
  TempDir dir;
  std::string mes = dir.file("MES00.LOG");
  std::string title = dir.file("LIST.TXT");
  std::string out = dir.file("NEW.LOG");
  std::string text, list, marked, rest;

  explicit BigFixture(char mark) {
    list = fixtures::kHeaderListFirstLine;
    for (int i = 0; i < 3; ++i) {
      std::string message =
          "00" + std::to_string(i + 1) + "/10" + std::to_string(i) + " header\r\n";
      for (int line = 0; line < 10000; ++line)
        message += "body line " + std::to_string(line) + " of message " + std::to_string(i) +
                   " ....................................................\r\n";
      list += fixtures::eightDigits(text.size()) + (i == 1 ? mark : ' ') + "00001 text\r\n";
      (i == 1 ? marked : rest) += message;
      text += message;
    }
    list += fixtures::closingLine(text.size());
  }
};

enum class Target { NewFile, OldFile, MesFile };

struct MatrixCase {
  const char* name;
  const char* switchText;
  Target target;
};

// The case as the test's name shows it.
void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << c.name;
}

const char* const kOperations[] = {"write", "fsync", "rename", "flock", "ftruncate", "unlink"};

class MescopyFaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MescopyFaultMatrix, EveryFaultLeavesEveryFileAsItWas) {
  const MatrixCase& c = GetParam();
  bool copying = c.switchText[1] == 'C';
  BigFixture f(copying ? 'C' : 'D');
  const std::string old = "an old file\r\n";
  std::string out = c.target == Target::MesFile ? f.mes : f.out;
  std::string before = c.target == Target::OldFile ? old : "";
  if (c.target == Target::MesFile)
    before = f.text;
  const std::string expected = copying ? before + f.marked : f.rest;
  auto restore = [&] {
    writeFile(f.mes, f.text);
    writeFile(f.title, f.list);
    if (c.target == Target::OldFile)
      writeFile(f.out, old);
    if (c.target == Target::NewFile)
      std::filesystem::remove(f.out);
  };
  restore();
  const std::vector<std::string> namesBefore = checks::namesIn(f.dir.path());
  std::map<std::string, int> failures;
  for (const char* operation : kOperations) {
    for (int k = 1;; ++k) {
      restore();
      bool injected = false;
      RunResult result = testsupport::runWithFault(
          programPath("mescopy"), {c.switchText, f.title, f.mes, out}, operation, k, injected);
      std::string at = std::string(operation) + " " + std::to_string(k);
      if (!injected) {
        EXPECT_EQ(result.status, 0) << at << result.err;
        EXPECT_EQ(readFile(out), expected) << at;
        EXPECT_EQ(checks::namesIn(f.dir.path()).size(),
                  namesBefore.size() + (c.target == Target::NewFile ? 1 : 0))
            << at;
        break;
      }
      if (result.status == 0) {
        // A fault the run may bear: the sync of the directory, the lock of its own work file,
        // the removal of the swapped-out old version (which then keeps a work name, to be swept
        // by a later run).
        EXPECT_EQ(readFile(out), expected) << at;
        for (const std::string& left : checks::workFilesIn(f.dir.path())) {
          EXPECT_EQ(std::string(operation), "unlink") << at << " left " << left;
          EXPECT_EQ(readFile(f.dir.file(left)), before) << at;
          std::filesystem::remove(f.dir.file(left));
        }
        continue;
      }
      ++failures[operation];
      EXPECT_TRUE(result.status == 3 || result.status == 4) << at << ": " << result.status;
      // The numbered text with the line naming the file, or the refusal naming it; with the
      // reason of the call that failed, never lost on the way.
      EXPECT_TRUE(
          result.err.starts_with(kWriteFailed + "mescopy: " + out + ": cannot be written: ") ||
          result.err.starts_with("mescopy: " + out + ": "))
          << at << ": " << result.err;
      EXPECT_EQ(result.err.find("unknown error"), std::string::npos) << at << ": " << result.err;
      if (std::string(operation) == "write") {
        EXPECT_EQ(result.err, kWriteFailed + "mescopy: " + out +
                                  ": cannot be written: No space left on device\r\n")
            << at;
      }
      EXPECT_EQ(readFile(f.mes), f.text) << at;
      EXPECT_EQ(readFile(f.title), f.list) << at;
      if (c.target == Target::OldFile) {
        EXPECT_EQ(readFile(f.out), old) << at;
      }
      EXPECT_EQ(checks::namesIn(f.dir.path()), namesBefore) << at;
      if (::testing::Test::HasFailure())
        return;
    }
  }
  // The output took several writes, each of which failed once; so did its sync, the rename
  // that gives a new version its name, and the lock of a file that exists.
  EXPECT_GE(failures["write"], 2);
  EXPECT_GE(failures["fsync"], 1);
  EXPECT_GE(failures["rename"], copying ? 0 : 1);
  EXPECT_GE(failures["flock"], c.target == Target::NewFile && !copying ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    MescopyOutputs, MescopyFaultMatrix,
    ::testing::Values(MatrixCase{"DeleteToNewFile", "-DN", Target::NewFile},
                      MatrixCase{"DeleteOverOldFile", "-DN", Target::OldFile},
                      MatrixCase{"DeleteInTheMesFileItself", "-DN", Target::MesFile},
                      MatrixCase{"CopyToNewFile", "-CN", Target::NewFile},
                      MatrixCase{"CopyAppendingToOldFile", "-CN", Target::OldFile}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that fails in the middle of an append, and a cut back that fails after it: the run
// says both, and the file holds its old text with part of the copy after it, nothing else.
TEST(MescopyFaultMatrix, AFailedCutBackIsReported) {
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  BigFixture f('C');
  writeFile(f.mes, f.text);
  writeFile(f.title, f.list);
  const std::string old = "an old file\r\n";
  writeFile(f.out, old);
  bool reached = false;
  // The first write (256 KiB) goes through, the second fails, then the truncation does.
  RunResult result =
      checks::runInjected(programPath("mescopy"), {"-CN", f.title, f.mes, f.out},
                          {"write:error=ENOSPC:when=2", "ftruncate:error=EIO:when=1"}, reached);
  ASSERT_TRUE(reached);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.err, kWriteFailed + "mescopy: " + f.out +
                            ": cannot be written: No space left on device\r\nmescopy: " + f.out +
                            ": could not be cut back to what it was; part of this run's copy is "
                            "left at its end (Input/output error)\r\n");
  std::string now = readFile(f.out);
  ASSERT_GT(now.size(), old.size());
  EXPECT_EQ(now.substr(0, old.size()), old);
  EXPECT_EQ(now.substr(old.size()), f.marked.substr(0, now.size() - old.size()));
  EXPECT_EQ(readFile(f.mes), f.text);
}

TEST(MescopyFaultMatrix, AFullStandardOutputIsReported) {
  BigFixture f('C');
  writeFile(f.mes, f.text);
  writeFile(f.title, f.list);
  RunResult result = testsupport::runProgram(
      "/bin/sh",
      {"-c", "exec \"$0\" -CN \"$1\" \"$2\" >/dev/full", programPath("mescopy"), f.title, f.mes});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(
      result.err,
      kWriteFailed + "mescopy: standard output: cannot be written: No space left on device\r\n");
}

}  // namespace
