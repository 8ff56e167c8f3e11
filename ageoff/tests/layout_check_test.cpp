// Command lines that are easy to get wrong, run on small logs of every layout: each layout aged
// as each other layout and as the right one, empty, blank, text-only and compact logs, long
// options and options that are no options. For every line the status tells the truth, a run
// that is refused leaves the log and the archive exactly as they were, and no message ends up in
// neither file.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using namespace ageoff_test;

// The synopsis, as --help prints it and as the usage after a refused argument.
const std::string kSynopsis =
    "usage: ageoff [--dry-run] [--verbose] log archive [option ...]\r\n"
    "       ageoff --help | --version\r\n"
    "  moves the oldest messages of log to the end of archive and keeps the newer\r\n"
    "options:\r\n"
    "  H              the log has the H layout (default: the plain layout)\r\n"
    "  M              the log has the M layout\r\n"
    "  d<days>        move the messages older than so many days (default d30;\r\n"
    "                 ageoff d30 is logfold T31)\r\n"
    "  DYY/MM/DD      count the days back from that date, not today (sets d0)\r\n"
    "  <count>        keep at most so many messages (default 300; 0 moves all)\r\n"
    "  --dry-run      decide as a real run and say on standard error what it would\r\n"
    "                 move and save, changing no file\r\n"
    "  --verbose      say on standard error what the run moved and saved\r\n"
    "  --help         this text\r\n"
    "  --version      the program's name and version\r\n"
    "example: ageoff --dry-run MES00.LOG MES00.ALL d30 300\r\n";

// Builds the whole standard error text for a refused argument: the argument as typed, the kinds
// that are allowed, then the synopsis. Words with two leading dashes get a different complaint, so
// -d30 and -5 belong here while --verbos does not. The test compares the text byte for byte, so
// new wording in the program has to be copied here.
std::string notAnOption(const std::string& argument) {
  return "ageoff: " + argument +
         ": not an option (H, M, d and a number of days, D and a date YY/MM/DD, or a number of "
         "messages to keep); nothing moved\r\n" +
         kSynopsis;
}

// The layout is the one the command line asked for, the hint tells what the log seems to be. The
// joining semicolon appears only with a hint: H with kLooksPlain ends in "nothing moved; it looks
// like the plain layout: give neither H nor M", while a text log, which resembles no layout, ends
// at "nothing moved".
std::string noMessage(const std::string& layout, const std::string& hint = "") {
  return "ageoff: no message of the " + layout + " layout in MES00.LOG; nothing moved" +
         (hint.empty() ? "" : "; " + hint) + "\r\n";
}

// The hints carry no line end and no leading separator, because they are also appended to the
// longer messages about stray and mixed logs.
const std::string kLooksPlain = "it looks like the plain layout: give neither H nor M";
const std::string kLooksH = "it looks like the H layout: give H";
const std::string kLooksM = "it looks like the M layout: give M";
const std::string kLooksCompact =
    "it looks like logfold's compact layout, which ageoff does not age: use logfold";
// Expected where messages of two layouts stand side by side, so that no single choice of H, M or
// neither would fit the whole log.
const std::string kMixed = "it holds more than one layout: split it first";

// What a run did to the files.
enum class Effect {
  untouched,  // the log byte for byte as before, no archive, nothing else created
  // Which messages moved is not recorded here; the test asks only for a filled archive, a changed
  // log and no lost message.
  aged,       // messages moved: the archive exists and is not empty
};

// Rows are built with braces in member order, so a member added or moved here must be added or
// moved in the helpers and in the rows written out in full.
struct CommandLineCase {
  const char* name;
  std::string log;                // MES00.LOG before the run; there is no MES00.ALL
  std::vector<std::string> args;  // the whole command line after the program's name
  // 0 for a run that did its work, had none or only printed a text; 1 when the content of the log
  // is refused; 2 when an argument is refused.
  int status;
  Effect effect;
  std::string out;
  // Compared exactly, so an empty string demands a silent run, as in the rows that succeed.
  std::string err;
};

// Test output names a row by its description.
void PrintTo(const CommandLineCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffCommandLines : public testing::TestWithParam<CommandLineCase> {};

// Writes the log, runs the real program on it and compares status and both outputs, then judges
// the files by the row's effect. The checks are EXPECTs, so a wrong status or message does not
// hide what happened to the files.
TEST_P(AgeoffCommandLines, TheStatusTellsTheTruthAndNoMessageIsLost) {
  const CommandLineCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("MES00.LOG"), c.log);
  testsupport::RunOptions options;
  // Lets the rows use bare file names, and the expected messages contain just MES00.LOG instead of
  // a path that changes with each run.
  options.workingDirectory = dir.path();
  auto run = testsupport::runProgram(testsupport::programPath("ageoff"), c.args, options);
  EXPECT_EQ(run.status, c.status) << c.name;
  EXPECT_EQ(run.out, c.out) << c.name;
  EXPECT_EQ(run.err, c.err) << c.name;
  std::string log = testsupport::readFile(dir.file("MES00.LOG"));
  // In an untouched row there is no archive, so this line relies on readFile coping with a missing
  // file.
  std::string archive = testsupport::readFile(dir.file("MES00.ALL"));
  if (c.effect == Effect::untouched) {
    EXPECT_TRUE(testsupport::fileExists(dir.file("MES00.LOG"))) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
    // Comparing the whole listing also catches an empty archive or a leftover working file. For
    // the rows that name NONE.LOG and NONE.ALL it shows that neither was created.
    EXPECT_EQ(checks::namesIn(dir.path()), std::vector<std::string>{"MES00.LOG"}) << c.name;
  } else {
    EXPECT_FALSE(archive.empty()) << c.name;
    EXPECT_NE(log, c.log) << c.name;
  }
  // Runs for both effects. Log and archive are passed together, since after ageing a message may
  // rightly be in either.
  expectNoMessageLost({c.log}, {log, archive}, c.name);
}

// A fixed date keeps the result independent of the day the test runs. It sets d0, so messages
// dated before 98/12/01 are old: in the three-message logs below, those of 98/11/01 and 98/11/02
// move and the one of 98/12/05 stays, unless a count of 0 moves it too.
const std::string kD = "D98/12/01";

// Opens with two lines that belong to no message, which must not keep the log from being
// recognised as plain.
const std::string kPlainLog = "banner\r\n\x81\x84\r\n" + plainMessage("101", "98/11/01") +
                              plainMessage("102", "98/11/02") + plainMessage("103", "98/12/05");
// The closing prompt has no line end, so the log finishes in a partial line.
const std::string kHLog = "login\r\nHP>READ NEW\r\n" + hMessage(1, "98/11/01") +
                          hMessage(2, "98/11/02") + hMessage(3, "98/12/05") + "HP>";
// Message numbers below 10 begin with a space, from 10 on with a digit, which the plain layout
// takes for a start line.
const std::string kMLog = "MAIL>READ NEW\r\n" + mMessage(mDated(9, "98/11/01"), 9) +
                          mMessage(mDated(10, "98/11/02"), 10) +
                          mMessage(mDated(11, "98/12/05"), 11) + "MAIL>";
// Has the same dates as the other logs but no right option: plain, H and M must all refuse it.
const std::string kCompactLog = compactMessage(100, "98/11/01") + compactMessage(101, "98/11/02") +
                                compactMessage(102, "98/12/05");
// The second line begins with a digit and so resembles a plain start line, but no date line
// follows it. It must not count as a message.
const std::string kTextLog = "a text capture\r\n2024 was a good year\r\nthe end\r\n";
// Only line ends, a space line, a tab line and an end-of-file mark: nothing that counts as text,
// so the run succeeds without touching the file.
const std::string kBlankLog = "\r\n  \r\n\t\r\n\x1a";
// Lines the H layout knows but no message. As H there is nothing to do and the status is 0; as
// plain the same lines are unexplained text and the run is refused with status 1.
const std::string kHPrompts = "HP>READ NEW\r\n" + kNotice + "HP>";
// The M counterpart: nothing to do as M, refused as H.
const std::string kMPrompts = "MAIL>READ NEW\r\naction:SAV\r\nMAIL>";

// Puts the log and archive names before the options, so {"M", "0"} becomes MES00.LOG MES00.ALL M
// 0. Rows that need other file names, or none, spell out their arguments instead.
std::vector<std::string> ageing(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"MES00.LOG", "MES00.ALL"};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// For logs the program declines after looking at their content: status 1, nothing on standard
// output, and the full message including its line end in err.
CommandLineCase refused(const char* name, const std::string& log,
                        const std::vector<std::string>& options, const std::string& err) {
  return {name, log, ageing(options), 1, Effect::untouched, "", err};
}

// Expects silence on both outputs, so it fits only rows without --verbose or --dry-run.
CommandLineCase aged(const char* name, const std::string& log,
                     const std::vector<std::string>& options) {
  return {name, log, ageing(options), 0, Effect::aged, "", ""};
}

// Differs from aged only in the effect: status 0 does not by itself mean that something moved.
CommandLineCase nothingToDo(const char* name, const std::string& log,
                            const std::vector<std::string>& options) {
  return {name, log, ageing(options), 0, Effect::untouched, "", ""};
}

// The hint must name the layout the log really has, whichever wrong one was asked for. The text
// rows add a count of 0, so that any line mistaken for a message would be moved and noticed. In
// the last row the login line is ordinary text, which is why it is refused although a log of H
// prompts alone is not.
INSTANTIATE_TEST_SUITE_P(
    EachLayoutAsEachLayout, AgeoffCommandLines,
    testing::Values(aged("plain as plain", kPlainLog, {kD}),
                    refused("plain as H", kPlainLog, {"H", kD}, noMessage("H", kLooksPlain)),
                    refused("plain as M", kPlainLog, {"M", kD}, noMessage("M", kLooksPlain)),
                    aged("H as H", kHLog, {"H", kD}),
                    refused("H as plain", kHLog, {kD}, noMessage("plain", kLooksH)),
                    refused("H as M", kHLog, {"M", kD}, noMessage("M", kLooksH)),
                    aged("M as M", kMLog, {"M", kD}),
                    refused("M as plain", kMLog, {kD}, noMessage("plain", kLooksM)),
                    refused("M as plain with d30", kMLog, {"d30"}, noMessage("plain", kLooksM)),
                    refused("M as H", kMLog, {"H", kD}, noMessage("H", kLooksM)),
                    refused("compact as plain", kCompactLog, {kD},
                            noMessage("plain", kLooksCompact)),
                    refused("compact as H", kCompactLog, {"H", kD}, noMessage("H", kLooksCompact)),
                    refused("compact as M", kCompactLog, {"M", kD}, noMessage("M", kLooksCompact)),
                    refused("text as plain", kTextLog, {kD, "0"}, noMessage("plain")),
                    refused("text as H", kTextLog, {"H", kD, "0"}, noMessage("H")),
                    refused("text as M", kTextLog, {"M", kD, "0"}, noMessage("M")),
                    refused("a banner alone as H", "login\r\nHP>", {"H", kD}, noMessage("H"))),
    ageoff_test::caseName<CommandLineCase>);

// Each row passes a count of 0, which asks for every message to go. An untouched log therefore
// means that no message was found, not that the limits spared it. The two refusals at the end show
// that prompts are passed over only under their own layout.
INSTANTIATE_TEST_SUITE_P(
    NothingToDo, AgeoffCommandLines,
    testing::Values(nothingToDo("empty as plain", "", {kD, "0"}),
                    nothingToDo("empty as H", "", {"H", kD, "0"}),
                    nothingToDo("empty as M", "", {"M", kD, "0"}),
                    nothingToDo("blank lines as plain", kBlankLog, {kD, "0"}),
                    nothingToDo("blank lines as H", kBlankLog, {"H", kD, "0"}),
                    nothingToDo("blank lines as M", kBlankLog, {"M", kD, "0"}),
                    nothingToDo("H prompts and notice as H", kHPrompts, {"H", kD, "0"}),
                    nothingToDo("M prompts as M", kMPrompts, {"M", kD, "0"}),
                    nothingToDo("a full-width prompt as plain", "\x81\x84", {kD, "0"}),
                    refused("H prompts as plain", kHPrompts, {kD, "0"}, noMessage("plain")),
                    refused("M prompts as H", kMPrompts, {"H", kD, "0"}, noMessage("H"))),
    ageoff_test::caseName<CommandLineCase>);

// A stray line of another layout in a log, and logs that hold two layouts.
const std::string kMLogQuotingH =
    mMessage(mDated(1, "98/11/01"), 1) + mMessage(mDated(2, "98/11/02"), 2) +
    mDated(3, "98/11/03") + "quoted:\r\n" + hHeader(7, "98/11/01") +
    mMessage(mDated(4, "98/11/04"), 4) + mMessage(mDated(5, "98/12/05"), 5);
// The second M message has no end before the H header. Read as H, the one message starts at that
// header, and both M messages lie before it, which gives the 2 in the expected text.
const std::string kShortMLogQuotingH =
    mMessage(mDated(1, "98/11/01"), 1) + mDated(2, "98/11/02") + hHeader(7, "98/11/01");
// Both M headers stand inside H message 2, between its header and the header of message 3. They
// travel with that message, so nothing would be lost and the log is aged despite them.
const std::string kHLogQuotingM = hMessage(1, "98/11/01") + hHeader(2, "98/11/02") + "quoted:\r\n" +
                                  mDated(1, "98/11/01") + mDated(2, "98/11/01") +
                                  hMessage(3, "98/12/05");
// Here H is in the majority, two messages to one, but the M message precedes the first H header
// and so belongs to no H message. Position decides, not number.
const std::string kMThenH =
    mMessage(mDated(1, "98/11/01"), 1) + hMessage(1, "98/11/01") + hMessage(2, "98/12/05");
// Message 101 is closed by its terminator, so the M message after it lies outside. Its number is
// below 10 and begins with a space, so it is not taken for a plain start line either.
const std::string kPlainAroundM = plainMessage("101", "98/11/01") +
                                  mMessage(mDated(1, "98/11/01"), 1) +
                                  plainMessage("102", "98/12/05");
// Start and date lines are right and only the closing space and backspace line is absent, which
// lets the program name the cause instead of merely finding no message.
const std::string kPlainWithoutTerminators = plainStart("101") + plainDateLine("01", "98/11/01") +
                                             "body\r\n" + plainStart("102") +
                                             plainDateLine("01", "98/12/05") + "body\r\n";
// Has the terminator lines that the log above lacks, but they end in LF alone and so close no
// message. The two logs must get different hints.
const std::string kPlainWithLfEnds =
    "101/      ABC01234 title\n 01    98/11/01 10:00\nbody\n \x08\n"
    "102/      ABC01234 title\n 01    98/12/05 10:00\nbody\n \x08\n";

// The same M log is refused as H and aged as M, so a quoted header alone does not condemn a log.
// Two kinds of refusal are told apart: one compares the numbers, 1 message against 5, the other
// counts messages that lie outside those of the chosen layout.
INSTANTIATE_TEST_SUITE_P(
    StrayLinesAndMixedLogs, AgeoffCommandLines,
    testing::Values(
        refused("an H header quoted in an M log, aged as H", kMLogQuotingH, {"H", kD},
                "ageoff: MES00.LOG holds 1 message of the H layout but 5 of the M layout; "
                "nothing moved; " +
                    kLooksM + "\r\n"),
        aged("the same log aged as M", kMLogQuotingH, {"M", kD}),
        refused("an H header quoted in a short M log, aged as H", kShortMLogQuotingH,
                {"H", kD, "0"},
                "ageoff: MES00.LOG: 2 messages of the M layout lie outside the messages of the "
                "H layout and would be lost; nothing moved; " +
                    kLooksM + "\r\n"),
        aged("M headers quoted in an H log, aged as H", kHLogQuotingM, {"H", kD}),
        refused("an M message before an H log", kMThenH, {"H", kD},
                "ageoff: MES00.LOG: 1 message of the M layout lies outside the messages of the "
                "H layout and would be lost; nothing moved; " +
                    kMixed + "\r\n"),
        refused("an M message between plain messages", kPlainAroundM, {kD},
                "ageoff: MES00.LOG: 1 message of the M layout lies outside the messages of the "
                "plain layout and would be lost; nothing moved; " +
                    kMixed + "\r\n"),
        refused("plain messages without terminators", kPlainWithoutTerminators, {kD},
                noMessage("plain",
                          "its messages end without terminator lines (space, backspace): "
                          "insert them first (tabulo -ta)")),
        refused("plain messages with LF line ends", kPlainWithLfEnds, {kD},
                noMessage("plain",
                          "its terminator lines do not end in CR LF: the plain layout ends a "
                          "message with space, backspace, CR, LF"))),
    ageoff_test::caseName<CommandLineCase>);

// The argument is given apart from the options because the message names only the offending one:
// for h d30 it is h. The log holds messages old enough to move, so an option wrongly accepted or
// ignored could show in the files as well as in the status.
CommandLineCase badOption(const char* name, const std::vector<std::string>& options,
                          const std::string& argument) {
  return {name, kMLog, ageing(options), 2, Effect::untouched, "", notAnOption(argument)};
}

// The M log with the slips of a busy user: none moves a message, each says why.
INSTANTIATE_TEST_SUITE_P(
    OptionSlips, AgeoffCommandLines,
    testing::Values(
        CommandLineCase{"help", kMLog, ageing({"--help"}), 0, Effect::untouched, kSynopsis, ""},
        CommandLineCase{"help among options", kMLog, ageing({"M", "--help", "0"}), 0,
                        Effect::untouched, kSynopsis, ""},
        CommandLineCase{"version", kMLog, ageing({"--version"}), 0, Effect::untouched,
                        "ageoff 1.0\r\n", ""},
        CommandLineCase{"help alone", kMLog, {"--help"}, 0, Effect::untouched, kSynopsis, ""},
        CommandLineCase{"help with a missing log",
                        kMLog,
                        {"NONE.LOG", "NONE.ALL", "--help"},
                        0,
                        Effect::untouched,
                        kSynopsis,
                        ""},
        CommandLineCase{"dry run misspelt", kMLog, ageing({"--dryrun"}), 2, Effect::untouched, "",
                        "ageoff: unknown option --dryrun\r\n" + kSynopsis},
        CommandLineCase{"an unknown word after M", kMLog, ageing({"M", "--verbos"}), 2,
                        Effect::untouched, "", "ageoff: unknown option --verbos\r\n" + kSynopsis},
        CommandLineCase{"an unknown word alone",
                        kMLog,
                        {"--word"},
                        2,
                        Effect::untouched,
                        "",
                        "ageoff: unknown option --word\r\n" + kSynopsis},
        badOption("a day limit with a dash", {"M", "-d30"}, "-d30"),
        badOption("lowercase h", {"h", "d30"}, "h"), badOption("lowercase m", {"m", "d30"}, "m"),
        badOption("a negative count", {"M", "-5"}, "-5"),
        badOption("days after the number", {"M", "30d"}, "30d"),
        badOption("a word", {"M", "all"}, "all"),
        badOption("a date that is no date", {"M", "D98/13/01"}, "D98/13/01"),
        badOption("a file name as a third argument", {"OLD.ALL", "M"}, "OLD.ALL"),
        CommandLineCase{"a bad option with a missing log",
                        kMLog,
                        {"NONE.LOG", "NONE.ALL", "h"},
                        2,
                        Effect::untouched,
                        "",
                        notAnOption("h")},
        aged("count 0 moves every message", kMLog, {"M", kD, "0"}),
        aged("M with d30", kMLog, {"M", "d30"})),
    ageoff_test::caseName<CommandLineCase>);

}  // namespace
