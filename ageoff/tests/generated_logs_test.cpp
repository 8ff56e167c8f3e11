// Ageing realistic logs made by the sample-log generator (banners, host prompts, notices,
// passages, a closing prompt) with the default day limit: every message's header ends up in
// exactly one of the archive and the rewritten log.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/program_runner.h"

namespace {

struct GeneratedCase {
  // Also becomes the test name through caseName, where "prompts, notices" turns into
  // "prompts__notices". Names within one table must still differ after that, as GoogleTest refuses
  // duplicates.
  const char* name;
  // Passed to loggen ahead of the options the test adds itself, so a row gives only the shape of
  // the log and not its count, ages or paths.
  std::vector<std::string> generatorOptions;
  std::string layoutOption;  // empty for the plain layout
};

// Test output names a row by its description.
void PrintTo(const GeneratedCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffGenerated : public testing::TestWithParam<GeneratedCase> {};

using ageoff_test::occurrences;

// The generator's index gives the offset of every message, so the headers are cut from the
// original bytes and not recognised by a pattern. Each is then searched for as a whole in the two
// files the ager leaves.
TEST_P(AgeoffGenerated, EveryHeaderIsInTheArchiveOrTheLog) {
  const GeneratedCase& c = GetParam();
  testsupport::TempDir dir;
  std::vector<std::string> args = c.generatorOptions;
  // The count also carries the rows meant to exceed two 4 MiB blocks (8388608 bytes): 60 lines of
  // 150000 bytes make 9000000, while 55 would make only 8250000.
  args.insert(args.end(), {"--count", "60", "--oldest-days", "60", "--newest-days", "0", "--out",
                           dir.file("MES00.LOG"), "--index", dir.file("MES00.IDX")});
  // No working directory is set for loggen, so it gets paths built by dir.file; the ager is
  // started inside dir and gets bare file names.
  auto generated = testsupport::runProgram(testsupport::programPath("loggen"), args);
  // Stops here on failure, since the later checks would otherwise report on a log that was never
  // properly made.
  ASSERT_EQ(generated.status, 0) << generated.err;
  std::string original = testsupport::readFile(dir.file("MES00.LOG"));
  std::vector<std::string> headers;
  std::istringstream index(testsupport::readFile(dir.file("MES00.IDX")));
  std::size_t number = 0, start = 0, end = 0;
  // Reads three numbers per message, of which only start, a byte offset into the log, is used. The
  // header is taken up to and including its LF: start 100 with the LF at 140 gives 41 bytes.
  // Keeping the LF stops a header from matching a longer line that merely begins with it.
  while (index >> number >> start >> end)
    headers.push_back(original.substr(start, original.find('\n', start) - start + 1));
  // The loop ends silently at the first thing that is not a number. Without this check a short or
  // empty index would leave few headers to test and the test would pass for nothing.
  ASSERT_EQ(headers.size(), 60u);

  std::vector<std::string> ageArgs = {"MES00.LOG", "MES00.ALL", "2000000000"};
  if (!c.layoutOption.empty())
    ageArgs.push_back(c.layoutOption);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"), ageArgs, options);
  // Ends the test on a failed run, because the counts below only mean something once messages have
  // been moved.
  ASSERT_EQ(run.status, 0) << run.out;
  std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
  std::string log = testsupport::readFile(dir.file("MES00.LOG"));
  std::size_t inArchive = 0;
  for (const std::string& header : headers) {
    std::size_t archived = occurrences(archive, header);
    // The sum must be exactly 1: 0 means the message was lost, 2 that it was copied to the archive
    // and also kept in the log. A failure does not stop the loop, so every affected header is
    // listed.
    EXPECT_EQ(archived + occurrences(log, header), 1u) << c.name << ": " << header;
    inArchive += archived;
  }
  // About half of the messages are older than 30 days, and they are the ones at the front.
  EXPECT_GT(inArchive, 20u) << c.name;
  // Both bounds are exclusive, so 21 to 39 of the 60 messages may move. The range leaves room for
  // how the generator spreads the ages.
  EXPECT_LT(inArchive, 40u) << c.name;
  // The totals alone would accept a gap. With inArchive at 30, headers 0-29 must each be in the
  // archive once and headers 30-59 not at all, so the moved messages are an unbroken run from the
  // front, in index order.
  for (std::size_t i = 0; i < headers.size(); ++i)
    EXPECT_EQ(occurrences(archive, headers[i]), i < inArchive ? 1u : 0u) << c.name << " " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffGenerated,
    testing::Values(GeneratedCase{"plain with passages and markers",
                                  {"--layout", "plain", "--banner", "--markers", "--passage-every",
                                   "4"},
                                  ""},
                    GeneratedCase{"H with prompts, notices and a closing prompt",
                                  {"--layout", "h", "--banner", "--markers", "--closing-prompt"},
                                  "H"},
                    GeneratedCase{"M with undated headers, marks and a closing prompt",
                                  {"--layout", "m", "--banner", "--markers", "--closing-prompt",
                                   "--no-year-every", "5", "--mark-every", "3"},
                                  "M"},
                    GeneratedCase{"H with long lines and an end-of-file mark",
                                  {"--layout", "h", "--long-line-every", "3", "--long-line-bytes",
                                   "5000", "--eof-mark"},
                                  "H"},
                    // About 9 MiB: its first two 4 MiB blocks are mapped, the rest is read.
                    GeneratedCase{"H longer than two mapped blocks",
                                  {"--layout", "h", "--markers", "--long-line-every", "1",
                                   "--long-line-bytes", "150000"},
                                  "H"},
                    GeneratedCase{"plain longer than two mapped blocks",
                                  {"--layout", "plain", "--markers", "--passage-every", "5",
                                   "--long-line-every", "1", "--long-line-bytes", "150000"},
                                  ""}),
    ageoff_test::caseName<GeneratedCase>);

}  // namespace

namespace {

struct LayoutPairCase {
  const char* name;
  std::vector<std::string> generatorOptions;
  std::string layoutOption;  // how the log is aged; empty for the plain layout
  // Set by hand in each row and not derived from the options; it picks which of the two sets of
  // expectations the test applies.
  bool rightLayout;
};

// Test output names a row by its description.
void PrintTo(const LayoutPairCase& row, std::ostream* out) {
  *out << row.name;
}

// Shared by two tables below, whose prefixes, EachAsEach and RightLayoutInEveryShape, keep their
// test names apart.
class AgeoffGeneratedLayouts : public testing::TestWithParam<LayoutPairCase> {};

// A generated log aged with the right layout is aged (status 0, messages moved); with any other
// layout the run is refused with a failure status and both files stay as they were. Either way
// every message of the log is afterwards in the log or the archive.
TEST_P(AgeoffGeneratedLayouts, OnlyTheRightLayoutAges) {
  // No index is requested here: the loss check finds the headers by itself through
  // messageStartsIn.
  const LayoutPairCase& c = GetParam();
  testsupport::TempDir dir;
  std::vector<std::string> args = c.generatorOptions;
  // Dates are given to both programs, 2026-01-01 here and D25/12/31 to the ager below. The two
  // belong together: moving only one changes how old the messages look to the ager.
  args.insert(args.end(), {"--count", "40", "--today", "2026-01-01", "--oldest-days", "60",
                           "--newest-days", "0", "--out", dir.file("MES00.LOG")});
  auto generated = testsupport::runProgram(testsupport::programPath("loggen"), args);
  ASSERT_EQ(generated.status, 0) << generated.err;
  std::string original = testsupport::readFile(dir.file("MES00.LOG"));
  std::vector<std::string> ageArgs = {"MES00.LOG", "MES00.ALL", "D25/12/31", "d30"};
  if (!c.layoutOption.empty())
    ageArgs.push_back(c.layoutOption);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  // The status is not asserted at once, since a refusal is the expected result for many rows.
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"), ageArgs, options);
  std::string log = testsupport::readFile(dir.file("MES00.LOG"));
  std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
  if (c.rightLayout) {
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    // Shows only that something was moved; how many messages, and which, is checked by the test
    // above.
    EXPECT_FALSE(archive.empty()) << c.name;
  } else {
    // A refused layout ends with 1, unlike the 2 that the fault tests expect after a failed write,
    // so a row cannot pass because of a disk error.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(run.err.starts_with("ageoff: ")) << c.name << ": " << run.err;
    EXPECT_EQ(log, original) << c.name;
    // The archive did not exist before the run, so "unchanged" means absent; asking for the file
    // itself also catches one that was created and left empty.
    EXPECT_FALSE(testsupport::fileExists(dir.file("MES00.ALL"))) << c.name;
  }
  // Applies to both outcomes. It asks for at least as many copies of each header as before, so it
  // finds losses but not duplicates.
  ageoff_test::expectNoMessageLost({original}, {log, archive}, c.name);
}

// These four option lists are each used by three rows that differ only in the layout option, so a
// different outcome between those rows comes from that option and not from the log.
const std::vector<std::string> kBusyPlain = {"--layout",  "plain",           "--banner",
                                             "--markers", "--passage-every", "3"};
const std::vector<std::string> kBusyH = {"--layout", "h", "--banner", "--markers",
                                         "--closing-prompt"};
const std::vector<std::string> kBusyM = {
    "--layout", "m", "--banner", "--markers", "--closing-prompt", "--no-year-every", "4"};
// The ager has no option for this layout, so none of its three rows expects success.
const std::vector<std::string> kBusyCompact = {"--layout", "compact", "--banner", "--markers"};

// Four kinds of log times three ways of ageing make 12 rows: three expect success and nine a
// refusal. A new layout needs a row for each way of ageing, and each existing log a row for the
// new option.
INSTANTIATE_TEST_SUITE_P(EachAsEach, AgeoffGeneratedLayouts,
                         testing::Values(LayoutPairCase{"plain as plain", kBusyPlain, "", true},
                                         LayoutPairCase{"plain as H", kBusyPlain, "H", false},
                                         LayoutPairCase{"plain as M", kBusyPlain, "M", false},
                                         LayoutPairCase{"H as H", kBusyH, "H", true},
                                         LayoutPairCase{"H as plain", kBusyH, "", false},
                                         LayoutPairCase{"H as M", kBusyH, "M", false},
                                         LayoutPairCase{"M as M", kBusyM, "M", true},
                                         LayoutPairCase{"M as plain", kBusyM, "", false},
                                         LayoutPairCase{"M as H", kBusyM, "H", false},
                                         LayoutPairCase{"compact as plain", kBusyCompact, "",
                                                        false},
                                         LayoutPairCase{"compact as H", kBusyCompact, "H", false},
                                         LayoutPairCase{"compact as M", kBusyCompact, "M", false}),
                         ageoff_test::caseName<LayoutPairCase>);

// Logs of the right layout in every shape the generator makes are never refused.
INSTANTIATE_TEST_SUITE_P(
    RightLayoutInEveryShape, AgeoffGeneratedLayouts,
    testing::Values(
        LayoutPairCase{"plain, both header forms and replies",
                       {"--layout", "plain", "--plain-form2-every", "2", "--reply-every", "3"},
                       "",
                       true},
        LayoutPairCase{"plain, five-digit keys, second captures",
                       {"--layout", "plain", "--plain-form", "5", "--dup-every", "4"},
                       "",
                       true},
        LayoutPairCase{"plain, no body, end-of-file mark",
                       {"--layout", "plain", "--body-lines", "0", "--eof-mark"},
                       "",
                       true},
        LayoutPairCase{"plain, long lines, no final line end",
                       {"--layout", "plain", "--long-line-every", "2", "--long-line-bytes", "5000",
                        "--no-final-eol"},
                       "",
                       true},
        LayoutPairCase{"H, LF line ends, shuffled",
                       {"--layout", "h", "--eol", "lf", "--order", "shuffle"},
                       "H",
                       true},
        LayoutPairCase{"H, no body, second captures",
                       {"--layout", "h", "--body-lines", "0", "--dup-every", "3"},
                       "H",
                       true},
        LayoutPairCase{"M, every second header undated, marks",
                       {"--layout", "m", "--no-year-every", "2", "--mark-every", "3"},
                       "M",
                       true},
        LayoutPairCase{"M, long bodies, gaps",
                       {"--layout", "m", "--body-lines", "50", "--gap-every", "3", "--eof-mark"},
                       "M",
                       true}),
    ageoff_test::caseName<LayoutPairCase>);

}  // namespace
