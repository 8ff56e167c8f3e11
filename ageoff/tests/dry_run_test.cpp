// --dry-run and --verbose on generated logs of every layout, with every kind of option: the dry
// run changes nothing in the directory, and says exactly what the real run then says it did
// ("would move" / "moved", "would save" / "saved"); the bytes it names are what the archive
// grows by, the passages it names are the passage files that appear, and a run refused is
// refused in the same words. Each log is aged twice, so that the second round meets an archive
// and passage files that are there already.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ageoff/run_report.h"
#include "fixtures.h"
#include "platform/report_text.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using ageoff_test::dateText;
using ageoff_test::todayNumber;

// A row with generator options gets its log from loggen, together with an index to check the
// message count against. A row without them uses fixedLog as it stands, and its count is not
// checked against an index.
struct LogShape {
  const char* name;
  std::vector<std::string> generatorOptions;  // empty: the log is fixedLog
  std::string layoutOption;                   // empty for the plain layout
  std::string fixedLog;
  bool fits = true;  // false: every run is refused
};

void PrintTo(const LogShape& row, std::ostream* out) {
  *out << row.name;
}

// The option sets every log is aged with, after its layout option: day limits, keep counts,
// dates and their combinations in both orders, layouts that do not fit, and a slip.
std::vector<std::vector<std::string>> optionSets() {
  // The date is taken from today because the generated messages are 0 to 90 days old: the limits
  // then fall inside the log. {date, "d10"} sets the threshold 30 days back, {"d10", date} only
  // 20, as the later date replaces it. The "H" and "M" in a set come after the shape's own layout
  // option and override it, and "h" is refused.
  std::string date = "D" + dateText(todayNumber() - 20);
  return {{},           {"d0"}, {"d7"},        {"d45"},        {"d100"},
          {"0"},        {"10"}, {"300"},       {"2000000000"}, {"d7", "50"},
          {"d0", "0"},  {date}, {date, "d10"}, {"d10", date},  {"d30", "H"},
          {"d30", "M"}, {"h"}};
}

struct RunPair {
  testsupport::RunResult dry;
  testsupport::RunResult real;
};

testsupport::RunResult runAger(const testsupport::TempDir& dir, const std::string& longOption,
                               const LogShape& shape, const std::vector<std::string>& options) {
  std::vector<std::string> args = {longOption, "MES00.LOG", "MES00.ALL"};
  // An empty argument would be refused as an option, so the plain layout is asked for by passing
  // nothing. The shape's option goes in ahead of the set's options, which lets a set override it.
  if (!shape.layoutOption.empty())
    args.push_back(shape.layoutOption);
  args.insert(args.end(), options.begin(), options.end());
  testsupport::RunOptions run;
  run.workingDirectory = dir.path();
  return testsupport::runProgram(testsupport::programPath("ageoff"), args, run);
}

std::vector<std::string> passageFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : checks::namesIn(directory)) {
    if (name.ends_with(".NPB"))
      names.push_back(name);
  }
  return names;
}

// The figures of a report line.
struct Figures {
  // -1 marks a line that did not match, which the test catches by asking for moved >= 0. Passages
  // start at 0 instead, because a report without that clause is a valid one.
  std::int64_t moved = -1;
  std::int64_t messages = -1;
  std::int64_t bytes = -1;
  std::int64_t kept = -1;
  std::int64_t passages = 0;
};

Figures figuresOf(const std::string& line) {
  // The whole line has to match, CR LF included, so a second line or stray text fails. "MES00.LOG:
  // moved 12 of 60 messages (3,456 bytes) to MES00.ALL, keeping 48" gives 12, 60, 3456, 48 and no
  // passages. The list of names in brackets is optional because the report leaves it out when
  // there are many.
  static const std::regex kLine(
      R"(MES00\.LOG: (?:would move|moved) (\d+) of (\d+) messages? \(([\d,]+) bytes?\) to )"
      R"(MES00\.ALL, keeping (\d+)(?:; (?:would save|saved) (\d+) passages?(?: \(.*\))?)?\r\n)");
  std::smatch match;
  Figures figures;
  if (!std::regex_match(line, match, kLine))
    return figures;
  std::string bytes = match[3].str();
  // stoll stops at the first character that is no digit, so "3,456" would be read as 3.
  std::erase(bytes, ',');
  figures.moved = std::stoll(match[1].str());
  figures.messages = std::stoll(match[2].str());
  figures.bytes = std::stoll(bytes);
  figures.kept = std::stoll(match[4].str());
  // A group that took no part in the match yields an empty string, on which stoll throws.
  figures.passages = match[5].matched ? std::stoll(match[5].str()) : 0;
  return figures;
}

// Turns the dry run's line into the one expected from the real run, replacing the first place of
// each phrase. A line without "would save" keeps the rest as it is, so reports without passages
// work too.
std::string doneFrom(std::string line) {
  for (auto [would, did] : {std::pair<std::string, std::string>{"would move", "moved"},
                            std::pair<std::string, std::string>{"would save", "saved"}}) {
    if (std::size_t at = line.find(would); at != std::string::npos)
      line.replace(at, would.size(), did);
  }
  return line;
}

std::int64_t messagesInIndex(const std::string& index) {
  std::istringstream lines(index);
  std::int64_t count = 0;
  std::string line;
  while (std::getline(lines, line)) count += line.empty() ? 0 : 1;
  return count;
}

class AgeoffDryRun : public testing::TestWithParam<LogShape> {};

TEST_P(AgeoffDryRun, SaysWhatTheRealRunThenDoes) {
  const LogShape& shape = GetParam();
  testsupport::TempDir source;
  std::string original = shape.fixedLog;
  // Stays -1 for a fixed log, which switches off the two checks below that need a known number of
  // messages.
  std::int64_t indexed = -1;
  if (!shape.generatorOptions.empty()) {
    std::vector<std::string> args = shape.generatorOptions;
    args.insert(args.end(), {"--count", "60", "--oldest-days", "90", "--newest-days", "0", "--out",
                             source.file("MES00.LOG"), "--index", source.file("MES00.IDX")});
    auto generated = testsupport::runProgram(testsupport::programPath("loggen"), args);
    ASSERT_EQ(generated.status, 0) << generated.err;
    original = testsupport::readFile(source.file("MES00.LOG"));
    indexed = messagesInIndex(testsupport::readFile(source.file("MES00.IDX")));
  }
  int moving = 0;
  for (const std::vector<std::string>& options : optionSets()) {
    // Each option set starts from the same bytes in a directory of its own, so what one set moved
    // can't influence the next.
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("MES00.LOG"), original);
    std::string where = std::string(shape.name) + " with";
    for (const std::string& option : options) where += " " + option;
    for (int round = 1; round <= 2; ++round) {
      std::string at = where + ", round " + std::to_string(round);
      // The state is taken before the dry run, and the dry run goes first: after the real run the
      // log and archive would be different, and the two reports could not be compared.
      checks::DirectoryState before = checks::stateOf(dir.path());
      std::vector<std::string> passagesBefore = passageFilesIn(dir.path());
      std::int64_t archiveBefore =
          static_cast<std::int64_t>(testsupport::readFile(dir.file("MES00.ALL")).size());
      RunPair pair;
      pair.dry = runAger(dir, "--dry-run", shape, options);
      EXPECT_EQ(checks::stateOf(dir.path()), before) << at << ": the dry run changed a file";
      pair.real = runAger(dir, "--verbose", shape, options);
      EXPECT_EQ(pair.dry.status, pair.real.status) << at << ": " << pair.dry.err;
      EXPECT_EQ(pair.dry.out, pair.real.out) << at;
      // The condition goes one way: a shape that fits may be refused as well, by a set with the
      // wrong layout or with "h".
      EXPECT_TRUE(shape.fits || pair.real.status != 0) << at;
      if (pair.real.status != 0) {
        EXPECT_EQ(pair.dry.err, pair.real.err) << at;
        EXPECT_TRUE(pair.real.err.starts_with("ageoff: ")) << at << ": " << pair.real.err;
        break;
      }
      EXPECT_NE(pair.dry.err.find(": would move "), std::string::npos) << at << pair.dry.err;
      // The reports are equal but for the tense, so the figures read from the real line below hold
      // for the dry run too.
      EXPECT_EQ(doneFrom(pair.dry.err), pair.real.err) << at;
      Figures figures = figuresOf(pair.real.err);
      ASSERT_GE(figures.moved, 0) << at << ": " << pair.real.err;
      std::int64_t archiveAfter =
          static_cast<std::int64_t>(testsupport::readFile(dir.file("MES00.ALL")).size());
      EXPECT_EQ(figures.bytes, archiveAfter - archiveBefore) << at;
      EXPECT_EQ(figures.moved + figures.kept, figures.messages) << at;
      // The index describes the log as generated; by the second round the moved messages are gone
      // from it.
      if (round == 1 && indexed >= 0) {
        EXPECT_EQ(figures.messages, indexed) << at;
      }
      EXPECT_EQ(figures.passages, static_cast<std::int64_t>(passageFilesIn(dir.path()).size() -
                                                            passagesBefore.size()))
          << at;
      moving += figures.moved > 0 ? 1 : 0;
      // A real run can leave no log behind, and then there is nothing for a second round to age.
      if (!testsupport::fileExists(dir.file("MES00.LOG")))
        break;
    }
  }
  // The options reach both sides of every decision: some runs move messages.
  if (indexed >= 0 && shape.fits) {
    // Without this the comparisons could all pass on runs that move nothing. There are 17 option
    // sets with up to two rounds each, and at least 6 of those runs must move something. Fixed
    // logs and shapes that don't fit are exempt.
    EXPECT_GT(moving, 5) << shape.name;
  }
}

const std::vector<std::string> kBusyPlain = {"--layout",  "plain",           "--banner",
                                             "--markers", "--passage-every", "3"};

// The two strings after the generator options are the layout option and the fixed log. The last
// two rows leave the generator options empty and so run on the fixed log, which in the final row
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffDryRun,
    testing::Values(
        LogShape{"plain with banner, markers and passages", kBusyPlain, "", ""},
        LogShape{
            "plain with five-digit keys, second captures and passages",
            {"--layout", "plain", "--plain-form", "5", "--dup-every", "4", "--passage-every", "2"},
            "",
            ""},
        LogShape{"plain with both header forms, block 7 passages and long lines",
                 {"--layout", "plain", "--plain-form2-every", "2", "--passage-every", "1",
                  "--block-number", "7", "--long-line-every", "3", "--long-line-bytes", "5000",
                  "--no-final-eol"},
                 "",
                 ""},
        LogShape{"plain without bodies, newest first, end-of-file mark",
                 {"--layout", "plain", "--body-lines", "0", "--dates-desc", "--eof-mark"},
                 "",
                 ""},
        LogShape{"H with banner, markers and closing prompt",
                 {"--layout", "h", "--banner", "--markers", "--closing-prompt"},
                 "H",
                 ""},
        LogShape{"H with LF line ends, shuffled",
                 {"--layout", "h", "--eol", "lf", "--order", "shuffle", "--reply-every", "2"},
                 "H",
                 ""},
        LogShape{"H without bodies, second captures",
                 {"--layout", "h", "--body-lines", "0", "--dup-every", "3"},
                 "H",
                 ""},
        LogShape{"H with long lines, end-of-file mark, no final line end",
                 {"--layout", "h", "--long-line-every", "2", "--long-line-bytes", "5000",
                  "--eof-mark", "--no-final-eol"},
                 "H",
                 ""},
        LogShape{"M with banner, markers, undated headers and marks",
                 {"--layout", "m", "--banner", "--markers", "--closing-prompt", "--no-year-every",
                  "4", "--mark-every", "3"},
                 "M",
                 ""},
        LogShape{"M with every second header undated, newest first",
                 {"--layout", "m", "--no-year-every", "2", "--dates-desc"},
                 "M",
                 ""},
        LogShape{"M with long bodies, gaps, end-of-file mark",
                 {"--layout", "m", "--body-lines", "40", "--gap-every", "3", "--eof-mark"},
                 "M",
                 ""},
        LogShape{
            "compact, which no layout fits", {"--layout", "compact", "--markers"}, "M", "", false},
        LogShape{"nothing but H prompts", {}, "H", "HP>READ NEW\r\nHP>"},
        LogShape{"an empty log", {}, "", ""}),
    ageoff_test::caseName<LogShape>);

}  // namespace

namespace {

using namespace ageoff_test;

TEST(AgeoffReportLine, CountsBytesWithThousandsAndNamesAFewPassages) {
  // The fields are, in order, messages, messages moved, bytes, passages and their names. The
  // report works out the number kept itself: 480 - 120 = 360.
  ageoff::AgingPlan plan{480, 120, 1234567, 2, {"1101.NPB", "1102.NPB"}};
  EXPECT_EQ(ageoff::reportLine("MES00.LOG", "MES00.ALL", plan, ageoff::ReportTense::wouldDo),
            "MES00.LOG: would move 120 of 480 messages (1,234,567 bytes) to MES00.ALL, keeping "
            "360; would save 2 passages (1101.NPB, 1102.NPB)");
  EXPECT_EQ(ageoff::reportLine("MES00.LOG", "MES00.ALL", plan, ageoff::ReportTense::done),
            "MES00.LOG: moved 120 of 480 messages (1,234,567 bytes) to MES00.ALL, keeping 360; "
            "saved 2 passages (1101.NPB, 1102.NPB)");
  // With five passages the count stands alone, without the names the plan does hold. The figures
  // of 1 check the singular "message" and "byte".
  ageoff::AgingPlan many{1, 1, 1, 5, {"a.NPB", "b.NPB", "c.NPB"}};
  EXPECT_EQ(ageoff::reportLine("L", "A", many, ageoff::ReportTense::done),
            "L: moved 1 of 1 message (1 byte) to A, keeping 0; saved 5 passages");
  EXPECT_EQ(ageoff::reportLine("L", "A", {}, ageoff::ReportTense::wouldDo),
            "L: would move 0 of 0 messages (0 bytes) to A, keeping 0");
  // The list's element type is deduced from its first entry, which is why that one spells out the
  // pair and the others are bare braces.
  for (auto [number, text] : {std::pair<std::uint64_t, const char*>{0, "0"},
                              {999, "999"},
                              {1000, "1,000"},
                              {100000, "100,000"},
                              {1000000, "1,000,000"}})
    EXPECT_EQ(platform::groupedNumber(number), text);
}

// A plain log of two messages with a passage each, aged into another directory: the exact
// lines, and the passage files only after the real run.
TEST(AgeoffDryRunLines, NameThePassageFilesAndTheBytes) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("arc"));
  // The threshold is 98/12/01, so this message of 98/11/01 moves and the next, of 98/12/05, stays.
  // The text between the two escape sequences is the passage. Both passages are saved, also that
  // of the message that stays, hence 1 message but 2 passages in the report.
  const std::string first =
      plainStart("101") + plainDateLine("01", "98/11/01") + "\x1b&6Aone\x1b&6@\r\n" + kTerminator;
  const std::string second =
      plainStart("102") + plainDateLine("02", "98/12/05") + "\x1b&6Atwo\x1b&6@\r\n" + kTerminator;
  testsupport::writeFile(dir.file("MES00.LOG"), first + second);
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  // The byte count is that of the message in its archived form, not of its text in the log.
  const std::string bytes = std::to_string(plainArchived(first).size());
  // The long option stands last here and first in the runs below, so its place among the arguments
  // must not matter.
  auto dry =
      testsupport::runProgram(testsupport::programPath("ageoff"),
                              {"MES00.LOG", "arc/MES00.ALL", "D98/12/01", "--dry-run"}, options);
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "");
  EXPECT_EQ(dry.err, "MES00.LOG: would move 1 of 2 messages (" + bytes +
                         " bytes) to arc/MES00.ALL, keeping 1; would save 2 passages "
                         "(arc/1101.NPB, arc/2102.NPB)\r\n");
  // The report already names two files, yet the directory still has to be empty.
  EXPECT_EQ(checks::namesIn(dir.file("arc")), std::vector<std::string>{});
  auto real =
      testsupport::runProgram(testsupport::programPath("ageoff"),
                              {"--verbose", "MES00.LOG", "arc/MES00.ALL", "D98/12/01"}, options);
  EXPECT_EQ(real.status, 0);
  EXPECT_EQ(real.out, "");
  EXPECT_EQ(real.err, "MES00.LOG: moved 1 of 2 messages (" + bytes +
                          " bytes) to arc/MES00.ALL, keeping 1; saved 2 passages "
                          "(arc/1101.NPB, arc/2102.NPB)\r\n");
  EXPECT_EQ(testsupport::readFile(dir.file("arc/MES00.ALL")), plainArchived(first));
  EXPECT_EQ(testsupport::readFile(dir.file("arc/1101.NPB")), "one");
  // Again: the passage that stays is saved already, and the one message is kept.
  auto again =
      testsupport::runProgram(testsupport::programPath("ageoff"),
                              {"--dry-run", "MES00.LOG", "arc/MES00.ALL", "D98/12/01"}, options);
  // The log now holds the second message alone, and with its passage on disk the whole "would
  // save" clause is gone from the line.
  EXPECT_EQ(again.err,
            "MES00.LOG: would move 0 of 1 message (0 bytes) to arc/MES00.ALL, "
            "keeping 1\r\n");
}

// Without --verbose a real run says nothing, as before.
TEST(AgeoffDryRunLines, ARunWithoutVerboseIsSilent) {
  testsupport::TempDir dir;
  auto result = ageoff_test::runAger(dir, hMessage(1, "98/11/01") + hMessage(2, "98/12/05"),
                                     {"H", "D98/12/01"});
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out, "");
  EXPECT_EQ(result.run.err, "");
  // In the H layout the archive gets an empty line ahead of the message, which the log itself did
  // not have there.
  EXPECT_EQ(result.archive, kCrLf + hMessage(1, "98/11/01"));
}

}  // namespace
