// The fault-injection shim fails exactly the call it is asked to, and says so.
#include <gtest/gtest.h>

#include <ostream>

#include "support/program_runner.h"

namespace {

using testsupport::readFile;
using testsupport::runWithFault;
using testsupport::TempDir;
using testsupport::testProgramPath;

// One run of fault_probe: k counts from 1 over the calls of the listed operations together,
// expectedStatus is the probe's exit status, and injected tells whether a call was really made to
// fail.
struct FaultCase {
  const char* operations;
  int k;
  int expectedStatus;
  bool injected;
};

// The case as the test's name shows it.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.operations << " call " << c.k;
}

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, FailsTheChosenCallOnly) {
  const FaultCase& c = GetParam();
  TempDir dir;
  testsupport::writeFile(dir.file("target"), "old\n");
  bool injected = false;
  auto result = runWithFault(testProgramPath("fault_probe"), {dir.file("work"), dir.file("target")},
                             c.operations, c.k, injected);
  EXPECT_EQ(result.status, c.expectedStatus);
  EXPECT_EQ(injected, c.injected);
  // The probe touches the target only by its rename, so a failure up to and including that step
  // must leave the old text whole.
  std::string expectedTarget = c.expectedStatus == 0 ? "first\nsecond\n" : "old\n";
  EXPECT_EQ(readFile(dir.file("target")), expectedTarget);
}

// The probe calls write, write, fsync, rename, fsync in that order. With the three operations
// listed together, call 3 is therefore the work file's sync (status 13) and call 4 the rename
// (15). Call 5 does fail, but the probe ignores it and exits 0; call 6 is never reached, so
// nothing is injected, as with a third write.
INSTANTIATE_TEST_SUITE_P(Calls, FaultInjection,
                         ::testing::Values(FaultCase{"write", 1, 11, true},
                                           FaultCase{"write", 2, 12, true},
                                           FaultCase{"write", 3, 0, false},
                                           FaultCase{"fsync", 1, 13, true},
                                           FaultCase{"rename", 1, 15, true},
                                           FaultCase{"write,fsync,rename", 3, 13, true},
                                           FaultCase{"write,fsync,rename", 4, 15, true},
                                           // the directory's sync after the rename
                                           FaultCase{"write,fsync,rename", 5, 0, true},
                                           FaultCase{"write,fsync,rename", 6, 0, false}));

TEST(ProgramRunner, CollectsStatusOutputAndInput) {
  testsupport::RunOptions options;
  options.standardInput = "in\n";
  // cat ends only when its input does, so this also checks that the input is closed after its last
  // byte.
  auto result = testsupport::runProgram("/bin/sh", {"-c", "cat; echo err >&2; exit 3"}, options);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "in\n");
  EXPECT_EQ(result.err, "err\n");
}

}  // namespace
