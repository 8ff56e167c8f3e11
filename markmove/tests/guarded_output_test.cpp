// How markmove treats the output list when a user is careless or busy: every fault of its
// writing in turn, links, modes, devices and FIFOs, closed standard descriptors, one file named
// twice, and a run killed in the middle.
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

using fixtures::headerList;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

RunResult markmove(const std::vector<std::string>& args) {
  return testsupport::runProgram(programPath("markmove"), args);
}

struct Files {
  TempDir dir;
  std::string source = dir.file("THREAD.TXT");
  std::string data = dir.file("THREAD.DAT");
  std::string target = dir.file("LIST.TXT");
  std::string out = dir.file("MARKED.TXT");

  // The fixture lists: the thread list marks its first line, the target list is unmarked.
  Files() {
    writeFile(source, fixtures::threadList("C    "));
    writeFile(data, fixtures::dataFile());
    writeFile(target, headerList("     "));
  }
  std::vector<std::string> args(const std::string& output) const {
    return {"-M", source, data, target, output};
  }
};

const std::string kMarked = headerList("C    ");
const char* const kNotRegular = "not a regular file (a device, FIFO, socket or directory); refused";

// ---- the fault matrix ----

// Lists of 12000 lines, so that the output takes several writes.
struct BigLists {
  std::string source = fixtures::kThreadListFirstLine, data = "\r\n", target = "first\r\n",
              expected = "first\r\n";
  BigLists() {
    for (int i = 0; i < 12000; ++i) {
      source += "C line\r\n";
      data += "0 0 " + std::to_string(i) + " 0\r\n";
      target += fixtures::padded(i + 1, 8) + "  a target line of some length .................\r\n";
      expected +=
          fixtures::padded(i + 1, 8) + "C a target line of some length .................\r\n";
    }
  }
};

enum class Target { NewFile, OldFile, TargetList };

struct MatrixCase {
  const char* name;
  Target target;
};

// The case as the test's name shows it.
void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << c.name;
}

const char* const kOperations[] = {"write", "fsync", "rename", "flock", "ftruncate", "unlink"};

class MarkmoveFaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MarkmoveFaultMatrix, EveryFaultLeavesTheOldListAsItWas) {
  const MatrixCase& c = GetParam();
  Files f;
  BigLists lists;
  const std::string old = "old output\r\n";
  std::string out = c.target == Target::TargetList ? f.target : f.out;
  std::string before = c.target == Target::TargetList ? lists.target : old;
  auto restore = [&] {
    writeFile(f.source, lists.source);
    writeFile(f.data, lists.data);
    writeFile(f.target, lists.target);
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
      RunResult result =
          testsupport::runWithFault(programPath("markmove"), f.args(out), operation, k, injected);
      std::string at = std::string(operation) + " " + std::to_string(k);
      if (!injected) {
        EXPECT_EQ(result.status, 0) << at << result.err;
        EXPECT_EQ(readFile(out), lists.expected) << at;
        break;
      }
      if (result.status == 0) {
        // A fault the run may bear: the sync of the directory, the lock of its own work file,
        // the removal of the swapped-out old version (which keeps a work name until a later run
        // sweeps it).
        EXPECT_EQ(readFile(out), lists.expected) << at;
        for (const std::string& left : checks::workFilesIn(f.dir.path())) {
          EXPECT_EQ(std::string(operation), "unlink") << at << " left " << left;
          EXPECT_EQ(readFile(f.dir.file(left)), before) << at;
          std::filesystem::remove(f.dir.file(left));
        }
        continue;
      }
      ++failures[operation];
      EXPECT_EQ(result.status, 1) << at;
      EXPECT_TRUE(result.err.starts_with("markmove: " + out + ": ")) << at << ": " << result.err;
      // The reason is the one of the call that failed, never lost on the way.
      EXPECT_EQ(result.err.find("unknown error"), std::string::npos) << at << ": " << result.err;
      if (std::string(operation) == "write") {
        EXPECT_EQ(result.err,
                  "markmove: " + out + ": cannot be written: No space left on device\r\n")
            << at;
      }
      EXPECT_EQ(readFile(f.target), lists.target) << at;
      EXPECT_EQ(readFile(f.source), lists.source) << at;
      if (c.target == Target::OldFile) {
        EXPECT_EQ(readFile(f.out), old) << at;
      }
      EXPECT_EQ(checks::namesIn(f.dir.path()), namesBefore) << at;
      if (::testing::Test::HasFailure())
        return;
    }
  }
  EXPECT_GE(failures["write"], 3);
  EXPECT_GE(failures["fsync"], 1);
  EXPECT_GE(failures["rename"], 1);
  EXPECT_GE(failures["flock"], c.target == Target::NewFile ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(MarkmoveOutputs, MarkmoveFaultMatrix,
                         ::testing::Values(MatrixCase{"NewFile", Target::NewFile},
                                           MatrixCase{"OverAnOldFile", Target::OldFile},
                                           MatrixCase{"OverTheTargetList", Target::TargetList}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- links and modes ----

TEST(MarkmoveOutputs, ALinkedOutputIsWrittenWhereItPointsAndTheLinkStays) {
  Files f;
  std::filesystem::create_directory(f.dir.file("real"));
  std::string real = f.dir.file("real/LIST.TXT");
  writeFile(real, headerList("  D  "));
  std::filesystem::create_symlink("real/LIST.TXT", f.out);
  // Through the link as the output, and as the target list that is its own output.
  ASSERT_EQ(markmove(f.args(f.out)).status, 0);
  EXPECT_TRUE(checks::isSymlink(f.out));
  EXPECT_EQ(readFile(real), kMarked);
  writeFile(real, headerList("  D  "));
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.out, f.out}).status, 0);
  EXPECT_TRUE(checks::isSymlink(f.out));
  EXPECT_EQ(readFile(real), kMarked);
  EXPECT_EQ(checks::workFilesIn(f.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(checks::workFilesIn(f.dir.file("real")), std::vector<std::string>{});
}

// An output list in a directory named by the kanji 0x95 0x5C, whose second byte is the code
// of "\": it is replaced there, through a work file beside it, and nothing is left anywhere.
TEST(MarkmoveOutputs, AnOutputInADirectoryWithAJapaneseNameIsReplacedThere) {
  Files f;
  const std::string kanji = f.dir.file("\x95\x5C");
  std::filesystem::create_directory(kanji);
  std::string out = kanji + "/MARKED.TXT";
  writeFile(out, "old\r\n");
  ASSERT_EQ(markmove(f.args(out)).status, 0);
  EXPECT_EQ(readFile(out), kMarked);
  EXPECT_EQ(checks::namesIn(kanji), std::vector<std::string>{"MARKED.TXT"});
  EXPECT_EQ(checks::workFilesIn(f.dir.path()), std::vector<std::string>{});
}

TEST(MarkmoveOutputs, APrivateListStaysPrivate) {
  Files f;
  std::filesystem::permissions(
      f.target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(markmove({"-M", f.source, f.data, f.target, f.target}).status, 0);
  EXPECT_EQ(checks::modeOf(f.target), 0600u);
  EXPECT_EQ(readFile(f.target), kMarked);
}

// ---- refusals ----

struct RefusedOutput {
  const char* name;
  const char* output;  // "fifo", "hardlink", "source", "data" or a path
  const char* reason;
};

// The case as the test's name shows it.
void PrintTo(const RefusedOutput& c, std::ostream* out) {
  *out << c.name;
}

class MarkmoveRefusedOutputs : public ::testing::TestWithParam<RefusedOutput> {};

TEST_P(MarkmoveRefusedOutputs, AreRefusedBeforeAnythingIsWritten) {
  const RefusedOutput& c = GetParam();
  Files f;
  std::string output = c.output;
  if (output == "fifo") {
    output = f.dir.file("FIFO");
    checks::makeFifo(output);
  } else if (output == "hardlink") {
    output = f.out;
    writeFile(f.out, "old\r\n");
    std::filesystem::create_hard_link(f.out, f.dir.file("OTHER.TXT"));
  } else if (output == "source") {
    output = f.source;
  } else if (output == "data") {
    output = f.dir.file("ALIAS.DAT");  // a link to the source data
    std::filesystem::create_symlink("THREAD.DAT", output);
  }
  std::vector<std::string> before = checks::namesIn(f.dir.path());
  RunResult result = checks::runBounded(programPath("markmove"), f.args(output));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "markmove: " + output + ": " + c.reason + "\r\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(checks::namesIn(f.dir.path()), before);
  EXPECT_EQ(readFile(f.source), fixtures::threadList("C    "));
  EXPECT_EQ(readFile(f.data), fixtures::dataFile());
  EXPECT_EQ(readFile(f.target), headerList("     "));
  if (std::string(c.output) == "hardlink") {
    EXPECT_EQ(readFile(f.out), "old\r\n");
    EXPECT_EQ(readFile(f.dir.file("OTHER.TXT")), "old\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    MarkmoveOutputs, MarkmoveRefusedOutputs,
    ::testing::Values(
        RefusedOutput{"AFullDevice", "/dev/full", kNotRegular},
        RefusedOutput{"AFifo", "fifo", kNotRegular},
        RefusedOutput{"ADirectory", "/tmp", kNotRegular},
        RefusedOutput{"AHardLinkedFile", "hardlink",
                      "has more than one name (hard links), which would keep the old text; "
                      "refused"},
        // The output replaces its file: the source list or data would lose the user's marks.
        RefusedOutput{"TheSourceList", "source",
                      "the output list must not be the source list or the source data; refused"},
        RefusedOutput{"TheSourceDataThroughALink", "data",
                      "the output list must not be the source list or the source data; refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkmoveInputs, FifosAndDirectoriesAreRefusedWithoutHanging) {
  Files f;
  std::string fifo = f.dir.file("FIFO");
  checks::makeFifo(fifo);
  for (const std::string& odd : {fifo, f.dir.path()}) {
    for (std::size_t position : {1u, 2u, 3u}) {
      std::vector<std::string> args = f.args(f.out);
      args[position] = odd;
      RunResult result = checks::runBounded(programPath("markmove"), args);
      EXPECT_EQ(result.status, 1) << position << " " << odd;
      EXPECT_EQ(result.err, "markmove: " + odd + ": " + kNotRegular + "\r\n");
      EXPECT_EQ(checks::namesIn(f.dir.path()),
                (std::vector<std::string>{"FIFO", "LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
    }
  }
}

// ---- closed standard descriptors ----

TEST(MarkmoveDescriptors, ClosedStandardDescriptorsNeverReceiveAFile) {
  Files f;
  RunResult done =
      checks::runWithClosedStandardDescriptors(programPath("markmove"), f.args(f.target));
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(readFile(f.target), kMarked);
  // A run that fails after its files were opened: its message goes nowhere near them.
  writeFile(f.target, headerList("     "));
  writeFile(f.data, "\r\n");
  RunResult failed =
      checks::runWithClosedStandardDescriptors(programPath("markmove"), f.args(f.target));
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(readFile(f.target), headerList("     "));
  EXPECT_EQ(readFile(f.source), fixtures::threadList("C    "));
  EXPECT_EQ(readFile(f.data), "\r\n");
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

// ---- a run killed in the middle ----

TEST(MarkmoveKilledRuns, LeaveTheOldListAndAWorkFileTheNextRunRemoves) {
  if (!checks::haveStrace())
    GTEST_SKIP() << "strace is not installed";
  Files f;
  bool killed = false;
  RunResult result = checks::runInjected(programPath("markmove"), f.args(f.target),
                                         {"write:signal=KILL:when=1"}, killed);
  ASSERT_TRUE(killed);
  EXPECT_EQ(result.status, 128 + 9);
  EXPECT_EQ(readFile(f.target), headerList("     "));
  std::vector<std::string> left = checks::workFilesIn(f.dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with("LIST.TXT.")) << left[0];
  checks::ageFile(f.dir.file(left[0]), 60);
  ASSERT_EQ(markmove(f.args(f.target)).status, 0);
  EXPECT_EQ(readFile(f.target), kMarked);
  EXPECT_EQ(checks::namesIn(f.dir.path()),
            (std::vector<std::string>{"LIST.TXT", "THREAD.DAT", "THREAD.TXT"}));
}

}  // namespace
