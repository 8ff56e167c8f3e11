// A write, sync or rename that fails while mescopy writes the New MES File is reported, and
// leaves no half-written output: an old file keeps its bytes, a new one does not remain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kWriteFailed = "2:Can't write New MES File.\r\n";

std::string filesIn(const TempDir& dir) {
  return testsupport::runProgram("/bin/ls", {dir.path()}).out;
}

// A MES File of some megabytes, so that the output takes several writes, and a header list
// that marks its second message.
struct BigFixture {
  TempDir dir;
  std::string mes = dir.file("MES00.LOG");
  std::string title = dir.file("LIST.TXT");
  std::string out = dir.file("NEW.LOG");
  std::string text, marked, rest;

  explicit BigFixture(char mark) {
    std::string list = fixtures::kHeaderListFirstLine;
    for (int i = 0; i < 3; ++i) {
      std::string message =
          "00" + std::to_string(i + 1) + "/10" + std::to_string(i) + " header\r\n";
      for (int line = 0; line < 30000; ++line)
        message += "body line " + std::to_string(line) + " of message " + std::to_string(i) +
                   " ....................................................\r\n";
      list += fixtures::eightDigits(text.size()) + (i == 1 ? mark : ' ') + "00001 text\r\n";
      (i == 1 ? marked : rest) += message;
      text += message;
    }
    list += fixtures::closingLine(text.size());
    writeFile(mes, text);
    writeFile(title, list);
  }
};

struct FaultCase {
  const char* name;
  const char* switchText;
  bool oldFileThere;
};

class MescopyWriteFailures : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MescopyWriteFailures, LeaveTheOldFileOrNoFile) {
  const FaultCase& c = GetParam();
  bool copying = c.switchText[1] == 'C';
  BigFixture f(copying ? 'C' : 'D');
  const std::string old = "an old file\r\n";
  const std::string expected = copying ? (c.oldFileThere ? old : "") + f.marked : f.rest;
  const std::string filesBefore =
      c.oldFileThere ? "LIST.TXT\nMES00.LOG\nNEW.LOG\n" : "LIST.TXT\nMES00.LOG\n";
  int failures = 0;
  for (int k = 1;; ++k) {
    if (c.oldFileThere)
      writeFile(f.out, old);
    bool injected = false;
    RunResult result =
        testsupport::runWithFault(programPath("mescopy"), {c.switchText, f.title, f.mes, f.out},
                                  "write,fsync,rename", k, injected);
    if (!injected) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(readFile(f.out), expected);
      break;
    }
    ++failures;
    if (result.status == 0) {
      // Only the sync of the directory after the rename may fail: the file is complete.
      EXPECT_EQ(readFile(f.out), expected) << "k=" << k;
      continue;
    }
    EXPECT_EQ(result.status, 4) << "k=" << k;
    EXPECT_EQ(result.err, kWriteFailed) << "k=" << k;
    EXPECT_EQ(filesIn(f.dir), filesBefore) << "k=" << k;
    if (c.oldFileThere) {
      EXPECT_EQ(readFile(f.out), old) << "k=" << k;
    }
    if (::testing::Test::HasFailure())
      break;
  }
  EXPECT_GE(failures, 3);  // the output took several writes, each of which was failed once
}

INSTANTIATE_TEST_SUITE_P(MescopyOutputs, MescopyWriteFailures,
                         ::testing::Values(FaultCase{"DeleteToNewFile", "-DN", false},
                                           FaultCase{"DeleteOverOldFile", "-DN", true},
                                           FaultCase{"CopyToNewFile", "-CN", false},
                                           FaultCase{"CopyAppendingToOldFile", "-CN", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MescopyWriteFailures, AFullDeviceIsReported) {
  BigFixture copy('C');
  for (const char* switchText : {"-CN", "-DN"}) {
    RunResult result = testsupport::runProgram(programPath("mescopy"),
                                               {switchText, copy.title, copy.mes, "/dev/full"});
    EXPECT_EQ(result.status, 4) << switchText;
    EXPECT_EQ(result.err, kWriteFailed) << switchText;
  }
}

TEST(MescopyWriteFailures, AFullStandardOutputIsReported) {
  BigFixture copy('C');
  RunResult result =
      testsupport::runProgram("/bin/sh", {"-c", "exec \"$0\" -CN \"$1\" \"$2\" >/dev/full",
                                          programPath("mescopy"), copy.title, copy.mes});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.err, kWriteFailed);
}

}  // namespace
