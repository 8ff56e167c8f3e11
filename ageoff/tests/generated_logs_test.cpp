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
  const char* name;
  std::vector<std::string> generatorOptions;
  std::string layoutOption;  // empty for the plain layout
};

// Test output names a row by its description.
void PrintTo(const GeneratedCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffGenerated : public testing::TestWithParam<GeneratedCase> {};

using ageoff_test::occurrences;

TEST_P(AgeoffGenerated, EveryHeaderIsInTheArchiveOrTheLog) {
  const GeneratedCase& c = GetParam();
  testsupport::TempDir dir;
  std::vector<std::string> args = c.generatorOptions;
  args.insert(args.end(), {"--count", "60", "--oldest-days", "60", "--newest-days", "0", "--out",
                           dir.file("MES00.LOG"), "--index", dir.file("MES00.IDX")});
  auto generated = testsupport::runProgram(testsupport::programPath("loggen"), args);
  ASSERT_EQ(generated.status, 0) << generated.err;
  std::string original = testsupport::readFile(dir.file("MES00.LOG"));
  std::vector<std::string> headers;
  std::istringstream index(testsupport::readFile(dir.file("MES00.IDX")));
  std::size_t number = 0, start = 0, end = 0;
  while (index >> number >> start >> end)
    headers.push_back(original.substr(start, original.find('\n', start) - start + 1));
  ASSERT_EQ(headers.size(), 60u);

  std::vector<std::string> ageArgs = {"MES00.LOG", "MES00.ALL", "2000000000"};
  if (!c.layoutOption.empty())
    ageArgs.push_back(c.layoutOption);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"), ageArgs, options);
  ASSERT_EQ(run.status, 0) << run.out;
  std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
  std::string log = testsupport::readFile(dir.file("MES00.LOG"));
  std::size_t inArchive = 0;
  for (const std::string& header : headers) {
    std::size_t archived = occurrences(archive, header);
    EXPECT_EQ(archived + occurrences(log, header), 1u) << c.name << ": " << header;
    inArchive += archived;
  }
  // About half of the messages are older than 30 days, and they are the ones at the front.
  EXPECT_GT(inArchive, 20u) << c.name;
  EXPECT_LT(inArchive, 40u) << c.name;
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
                                  "H"}),
    ageoff_test::caseName<GeneratedCase>);

}  // namespace
