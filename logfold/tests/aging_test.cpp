// Whole-program tests of aging runs, byte for byte: which messages each threshold moves, where
// the archive's new text goes, the preamble, marker and terminator lines, flag D, the
// newest-first mode, line ends, and the failures that must leave the log as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "message_starts.h"
#include "platform/system.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

// Runs the logfold program as a separate process, so the tests judge it by its exit status, its
// output and the files it leaves. The arguments go through in the order given, and a
// default-constructed options value serves the tests here, which pass none.
testsupport::RunResult logfold(const std::vector<std::string>& args,
                               const testsupport::RunOptions& options = {}) {
  return runProgram(testsupport::programPath("logfold"), args, options);
}

// A compact-layout header: number right-aligned in columns 0-4, sender at 6, date at 16.
std::string compact(int number, const std::string& date, const std::string& eol = "\r\n") {
  char line[64];
  // The number is padded to five columns, so headers for numbers up to 99999 with an
  // eight-character date have one length: 5 + 1 + 8 + 2 + 8 + 8 = 32 bytes, or 34 with CR LF.
  // Tests that work out split offsets by multiplying rely on this; a six-digit number would also
  // push the sender and date out of their columns.
  std::snprintf(line, sizeof line, "%5d ABC01234  %s subject", number, date.c_str());
  return line + eol;
}

// A message: its header and one body line.
std::string message(int number, const std::string& date = "95/01/02",
                    const std::string& eol = "\r\n") {
  return compact(number, date, eol) + "body of " + std::to_string(number) + eol;
}

// Both ends are included, so messages(101, 103) holds three messages; a from above to gives an
// empty string. The one date applies to the whole range, so a log of mixed ages is built by
// joining several calls.
std::string messages(int from, int to, const std::string& date = "95/01/02") {
  std::string text;
  for (int i = from; i <= to; ++i) text += message(i, date);
  return text;
}

// The date days before today as YY/MM/DD.
std::string daysAgo(int days) {
  platform::CalendarDate today = platform::today();
  using namespace std::chrono;
  // Going through sys_days turns the date into a day count, so the subtraction carries over month
  // and year ends. A negative argument gives a future date: the T0 case uses daysAgo(-1) for a
  // message that is not yet old.
  sys_days day = sys_days{year{today.year} / today.month / today.day} - std::chrono::days{days};
  year_month_day ymd{day};
  char text[16];
  // The year is cut to its last two digits, as the header layout has it: 2009 becomes 09. The zero
  // padding keeps the text at eight characters, which the fixed columns of compact() depend on.
  std::snprintf(text, sizeof text, "%02d/%02u/%02u", static_cast<int>(ymd.year()) % 100,
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

// One run described by the files before it, the items on its command line and the files after it.
// The initialisers below are positional, so a field added or moved here has to be followed in each
// table and each direct call of runAgingCase.
struct AgingCase {
  std::string name;
  std::string log;
  std::string archiveBefore;  // "" and !archiveExists: no archive yet
  bool archiveExists;
  // The arguments after the log and archive names, in order. Order matters for bare numbers, which
  // are told apart by position.
  std::vector<std::string> items;
  std::string logAfter;  // "" with !logExists: the log is deleted
  bool logExists;
  // Compared by content alone: there is no flag for whether the archive exists afterwards, so an
  // empty string here does not tell a missing archive from an empty one.
  std::string archiveAfter;
};

// Writes the files of a case into a fresh directory, runs the program once and compares what is
// left. The checks are EXPECTs labelled with the case's name, so one failing case still reports
// its other differences and lets the rest of the table run.
void runAgingCase(const AgingCase& c) {
  TempDir dir;
  const std::string log = dir.file("MES00.LOG");
  const std::string archive = dir.file("MES00.ALL");
  writeFile(log, c.log);
  if (c.archiveExists)
    writeFile(archive, c.archiveBefore);
  std::vector<std::string> args = {log, archive};
  args.insert(args.end(), c.items.begin(), c.items.end());
  auto result = logfold(args);
  EXPECT_EQ(result.status, 0) << c.name;
  EXPECT_EQ(result.out, "") << c.name;
  // Existence is checked apart from the content because the cases that expect a deleted log also
  // expect readFile to give an empty string, which alone could not tell a deleted log from one cut
  // to nothing.
  EXPECT_EQ(fileExists(log), c.logExists) << c.name;
  EXPECT_EQ(readFile(log), c.logAfter) << c.name;
  EXPECT_EQ(readFile(archive), c.archiveAfter) << c.name;
  // The work file must be gone after a successful run, including the runs that find nothing to do.
  EXPECT_FALSE(fileExists(dir.file("_LOGFOLD.DAT"))) << c.name;
  // Flag D drops what it selects on purpose; every other run keeps every message somewhere.
  if (std::find(c.items.begin(), c.items.end(), "D") == c.items.end()) {
    // This check does not depend on the expected texts: a message left out of both logAfter and
    // archiveAfter by mistake would pass the comparisons above. The first list holds the texts
    // before the run, the second what is on disk now.
    EXPECT_TRUE(
        messagestarts::noMessageLost({c.log, c.archiveBefore}, {readFile(log), readFile(archive)}))
        << c.name;
  }
}

// Needed wherever messages carry the default date 95/01/02: without a T item the default of 1000
// days applies and would move them as old, hiding the threshold under test. 99999 days is more
// than 270 years.
const std::string kNoAge = "T99999";  // no message is old

TEST(LogfoldAging, Thresholds) {
  const std::string preamble = "CONNECT\r\nWelcome\r\n";
  // 30 and 2 days lie well on either side of the T10 used below, so no case hangs on the exact
  // boundary; the T0 case covers that one.
  const std::string old = daysAgo(30);
  const std::string recent = daysAgo(2);
  // Selection works from the head and stops at the first message that stays: with N100, the log
  // 90, 120, 95 gives up 90 alone, although 95 is also below 100. For an archive's end-of-file
  // mark the last three bytes count: "older\x1a\r\n" is cut back to "older", while a mark six
  // bytes from the end is kept as text. That literal is written in two pieces because d and e are
  // hex digits and would otherwise be read as part of the \x1a escape.
  const AgingCase cases[] = {
      {"C keeps the last C messages",
       messages(101, 105),
       "",
       false,
       {"C2", kNoAge},
       messages(104, 105),
       true,
       messages(101, 103)},
      {"N moves the leading messages numbered below N",
       messages(90, 104),
       "",
       false,
       {"N100", kNoAge},
       messages(100, 104),
       true,
       messages(90, 99)},
      {"N stops at the first message at or above N",
       message(90) + message(120) + message(95),
       "",
       false,
       {"N100", kNoAge},
       message(120) + message(95),
       true,
       message(90)},
      {"T moves the leading old messages",
       message(101, old) + message(102, old) + message(103, recent) + message(104, old),
       "",
       false,
       {"T10"},
       message(103, recent) + message(104, old),
       true,
       message(101, old) + message(102, old)},
      {"a header without a date ends the old part",
       message(101, old) + message(102, old) + message(103, old) + compact(104, "xx/yy") +
           message(105, old),
       "",
       false,
       {"T10"},
       compact(104, "xx/yy") + message(105, old),
       true,
       messages(101, 103, old)},
      {"T0 makes today's messages old",
       message(101, daysAgo(0)) + message(102, daysAgo(-1)) + message(103, daysAgo(0)),
       "",
       false,
       {"T0"},
       message(102, daysAgo(-1)) + message(103, daysAgo(0)),
       true,
       message(101, daysAgo(0))},
      {"T and C together",
       messages(101, 102, old) + messages(103, 106, recent),
       "",
       false,
       {"C3", "T10"},
       messages(104, 106, recent),
       true,
       messages(101, 102, old) + message(103, recent)},
      {"bare numbers by position",
       messages(101, 105),
       "",
       false,
       {"100000", "3", "99999"},
       messages(103, 105),
       true,
       messages(101, 102)},
      {"the preamble goes with the moved messages",
       preamble + messages(101, 103),
       "",
       false,
       {"C1", kNoAge},
       message(103),
       true,
       preamble + messages(101, 102)},
      {"the preamble goes to the archive when no message moves",
       preamble + messages(105, 106),
       "",
       false,
       {"N1", kNoAge},
       messages(105, 106),
       true,
       preamble},
      {"a fully moved log is deleted",
       preamble + messages(101, 103),
       "",
       false,
       {"C0", kNoAge},
       "",
       false,
       preamble + messages(101, 103)},
      {"nothing to do leaves everything alone",
       preamble + messages(101, 103),
       "",
       false,
       {"C3", kNoAge},
       preamble + messages(101, 103),
       true,
       ""},
      {"an archive's end-of-file mark is overwritten",
       messages(101, 102),
       "older\r\n\x1a",
       true,
       {"C1", kNoAge},
       message(102),
       true,
       "older\r\n" + message(101)},
      {"the first mark among the last three bytes",
       messages(101, 102),
       "older\x1a\r\n",
       true,
       {"C1", kNoAge},
       message(102),
       true,
       "older" + message(101)},
      {"a mark further back stays",
       messages(101, 102),
       "ol\x1a"
       "der\r\n",
       true,
       {"C1", kNoAge},
       message(102),
       true,
       "ol\x1a"
       "der\r\n" +
           message(101)},
      {"an archive ending in CR LF is appended to",
       messages(101, 102),
       "older\r\n",
       true,
       {"C1", kNoAge},
       message(102),
       true,
       "older\r\n" + message(101)},
      {"a short archive that is only a mark",
       messages(101, 102),
       "\x1a",
       true,
       {"C1", kNoAge},
       message(102),
       true,
       message(101)},
      {"marker lines are left out of both files",
       message(101) + "1-1\r\n" + message(102) + "\x81\x84\r\n1-2\r\n" + message(103) + "1-3",
       "",
       false,
       {"C2", kNoAge},
       messages(102, 103),
       true,
       message(101)},
      {"a prompt with more text is no marker line",
       message(101) + "1-1 more\r\n" + message(102),
       "",
       false,
       {"C1", kNoAge},
       message(102),
       true,
       message(101) + "1-1 more\r\n"},
      {"LF-only line ends become CR LF",
       message(101, "95/01/02", "\n") + message(102, "95/01/02", "\n") + "last\n",
       "",
       false,
       {"C1", kNoAge},
       message(102) + "last\r\n",
       true,
       message(101)},
      {"CR-only line ends become CR LF",
       message(101, "95/01/02", "\r") + message(102, "95/01/02", "\r") + "last",
       "",
       false,
       {"C1", kNoAge},
       message(102) + "last\r\n",
       true,
       message(101)},
      {"LF CR is two line ends",
       message(101) + "a\n\rb\r\n" + message(102),
       "",
       false,
       {"C1", kNoAge},
       message(102),
       true,
       message(101) + "a\r\n\r\nb\r\n"},
      {"an end-of-file mark stays the log's last byte",
       messages(101, 102) + "\x1a",
       "",
       false,
       {"C1", kNoAge},
       message(102) + "\x1a",
       true,
       message(101)},
      {"a mark right after the last text",
       messages(101, 102) + "last\x1a",
       "",
       false,
       {"C1", kNoAge},
       message(102) + "last\r\n\x1a",
       true,
       message(101)},
      {"a fully moved log takes its mark to the archive",
       messages(101, 102) + "\x1a",
       "old\r\n\x1a",
       true,
       {"C0", kNoAge},
       "",
       false,
       "old\r\n" + messages(101, 102) + "\x1a"},
      {"flag D drops the moved messages",
       messages(101, 104),
       "",
       false,
       {"C1", "D", kNoAge},
       message(104),
       true,
       ""},
  };
  for (const AgingCase& c : cases) runAgingCase(c);
}

// An argument of an aging run that is no item (such as "-T30", written with a switch's "-") is
// skipped, as the archive's own name is; the thresholds it does not set keep their defaults
// (T1000 among them). What follows an item within its argument is ignored.
TEST(LogfoldAging, ArgumentsThatAreNoItemsAreSkipped) {
  // 40 days is past T30 but far inside the default 1000, and 1500 days is past both. The two logs
  // therefore show whether T30 was taken or the default stayed in force.
  const std::string old = daysAgo(40);
  const std::string ancient = daysAgo(1500);
  const std::string recent = daysAgo(1);
  const std::string log = messages(101, 102, old) + messages(103, 104, recent);
  const std::string ancientLog = messages(101, 102, ancient) + messages(103, 104, recent);
  // In the case with "-T30" and "C3", four messages less the three kept leaves 101 to move. Had
  // "-T30" counted as T30, 102 would have moved as well, so its place in the log shows that the
  // argument was skipped.
  const AgingCase cases[] = {
      {"-T30 is no item: nothing is old by the default age",
       log,
       "",
       false,
       {"-T30"},
       log,
       true,
       ""},
      {"-T30 is no item: the default age still moves what is older than 1000 days",
       ancientLog,
       "",
       false,
       {"-T30"},
       messages(103, 104, recent),
       true,
       messages(101, 102, ancient)},
      {"T30", log, "", false, {"T30"}, messages(103, 104, recent), true, messages(101, 102, old)},
      {"t30", log, "", false, {"t30"}, messages(103, 104, recent), true, messages(101, 102, old)},
      {"T30 with more text in its argument",
       log,
       "",
       false,
       {"T30days"},
       messages(103, 104, recent),
       true,
       messages(101, 102, old)},
      {"-T30 skipped, C3 taken",
       log,
       "",
       false,
       {"-T30", "C3"},
       message(102, old) + messages(103, 104, recent),
       true,
       message(101, old)},
      {"a word is no item", log, "", false, {"thirty"}, log, true, ""},
  };
  for (const AgingCase& c : cases) runAgingCase(c);
}

// The lines of text (CR LF line ends) without those equal to one of the given texts.
std::string withoutLines(const std::string& text, const std::vector<std::string>& drop) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without CR LF runs to the end of the text. It cannot equal a dropped text plus
    // CR LF, so it is kept as it stands.
    end = end == std::string::npos ? text.size() : end + 2;
    std::string line = text.substr(start, end - start);
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || line == d + "\r\n";
    if (!dropped)
      kept += line;
    start = end;
  }
  return kept;
}

// Generated logs of every layout, with a banner and the host's marker lines: C20 of 40 moves
// the banner and the first 20 messages, and the marker lines go nowhere (the plain layout's
// terminator lines stay in the log).
TEST(LogfoldAging, GeneratedLogsOfEachLayout) {
  // These byte strings have to match the generator's marker lines exactly: a differing one would
  // stay in the expected text and fail the comparison.
  const std::string prompt = "\x81\x84";
  const std::string noMessage =
      "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd"
      "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
  const std::string binary =
      "\x81\x9f\x94\xd4\x8d\x86\x30\x31\x82\xcd\x83\x6f\x83\x43\x83\x69\x83\x8a\x81\x5b\x82\xcc"
      "\x82\xbd\x82\xdf\x81\x41\x95\x5c\x8e\xa6\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
  // The drops are listed per file because the two can differ: in the plain layout the terminator
  // line is expected to vanish from the archive but to stay in the log.
  struct Case {
    std::string layout;
    std::vector<std::string> archiveDrops;
    std::vector<std::string> logDrops;
  };
  const Case cases[] = {
      {"compact", {prompt, "1-1", "1-2", "1-3"}, {prompt, "1-1", "1-2", "1-3"}},
      {"h",
       {prompt, "HP>READ NEW", "READ NEW", "HP>", noMessage},
       {prompt, "HP>READ NEW", "READ NEW", "HP>", noMessage}},
      {"m",
       {prompt, "action:SAV", "MAIL>READ NEW", "MAIL>", binary},
       {prompt, "action:SAV", "MAIL>READ NEW", "MAIL>", binary}},
      {"plain", {prompt, " \x08"}, {prompt}},
  };
  // Long body lines make a log of about 10 MiB, read through two mapped 4 MiB windows first.
  const std::vector<std::string> sizes[] = {
      {}, {"--long-line-every", "1", "--long-line-bytes", "250000"}};
  // Two sizes by four layouts make eight runs, each with its own directory, so an index file or
  // archive of one run cannot reach the next.
  for (const std::vector<std::string>& size : sizes)
    for (const Case& c : cases) {
      TempDir dir;
      // The fixed seed is there to make a failing run repeatable. The index goes into the test's
      // own directory and is read back below to find where the log must be split.
      std::vector<std::string> options = {"--layout",  c.layout,         "--count", "40",
                                          "--markers", "--banner",       "--seed",  "5",
                                          "--index",   dir.file("index")};
      options.insert(options.end(), size.begin(), size.end());
      const std::string log = testsupport::generateLog(options);
      // The manifest: "number header_offset end_offset" a message; the 21st message stays.
      std::istringstream manifest(readFile(dir.file("index")));
      long number = 0, start = 0, end = 0;
      // After 21 rounds the variables hold the line of the 21st message, and start is the offset
      // of its header. C20 keeps the last 20 of 40, so that header is the first byte that stays in
      // the log.
      for (int i = 0; i < 21; ++i) manifest >> number >> start >> end;
      // An empty or missing index leaves start at 0, which would put the split at the head of the
      // log; the test stops here instead.
      ASSERT_GT(start, 0) << c.layout;
      // Makes sure that the generated log does contain lines to drop. Without them the run below
      // would pass while showing nothing about markers.
      ASSERT_NE(withoutLines(log, c.archiveDrops), log) << c.layout << ": no marker lines";
      const std::size_t split = static_cast<std::size_t>(start);
      // The log is split first and the marker lines are removed from each part afterwards, since
      // start is an offset into the unfiltered log. The banner lies before the split and so is
      // expected in the archive.
      runAgingCase({c.layout,
                    log,
                    "",
                    false,
                    {"C20", kNoAge},
                    withoutLines(log.substr(split), c.logDrops),
                    true,
                    withoutLines(log.substr(0, split), c.archiveDrops)});
    }
}

// A log cut at every length: every run ends cleanly, and what the log and the archive hold
// afterwards is the cut log's text without its marker line and its line ends, in order.
TEST(LogfoldAging, LogsCutAtEveryLength) {
  // Mixes CR LF, lone CR, lone LF and LF CR line ends, a marker line, a date without a year and a
  // closing end-of-file mark, so that the cuts fall inside each of them.
  const std::string full = "banner\r\n" + message(101) + "HP>\r\n1-1\r\n" + message(102) +
                           "a\rb\nc\n\r" + message(103, "95/01/02", "\n") +
                           message(104, "02/03", "\r") + "last\x1a";
  // Line ends are rewritten as CR LF and a missing one may be added, so the texts are compared
  // with all CR and LF bytes taken out.
  auto letters = [](const std::string& text) {
    std::string kept;
    for (char c : text) {
      if (c != '\r' && c != '\n')
        kept += c;
    }
    return kept;
  };
  // The bound is inclusive: length 0 is an empty log and the last round is the uncut text.
  for (std::size_t length = 0; length <= full.size(); ++length) {
    TempDir dir;
    const std::string cut = full.substr(0, length);
    writeFile(dir.file("MES00.LOG"), cut);
    // This run has no archive name. The aging run that follows works on the same file, and its
    // result is compared with cut, so a change made to the log here would show up there.
    auto summary = logfold({dir.file("MES00.LOG")});
    EXPECT_TRUE(summary.status == 0 || summary.out == "file title err\r\n") << length;
    auto aged = logfold({dir.file("MES00.LOG"), dir.file("MES00.ALL"), "C1", kNoAge});
    EXPECT_TRUE(aged.status == 0 || aged.out == "file title err\r\n") << length;
    if (aged.status != 0 || !fileExists(dir.file("MES00.ALL"))) {
      // Refused, or nothing to do: the log is as it was.
      EXPECT_EQ(readFile(dir.file("MES00.LOG")), cut) << length;
      continue;
    }
    std::string expected = letters(cut);
    const std::size_t marker = cut.find("1-1");
    // The marker counts only as a whole line, that is, at the very end of the cut or followed by
    // CR. The size test comes first so that the index after it stays inside the text.
    if (marker != std::string::npos && (marker + 3 == cut.size() || cut[marker + 3] == '\r'))
      expected.erase(letters(cut.substr(0, marker)).size(), 3);
    // The archive comes first because the moved messages are the head of the log; joined in this
    // order the two files give back the original sequence.
    const std::string after = readFile(dir.file("MES00.ALL")) + readFile(dir.file("MES00.LOG"));
    EXPECT_EQ(letters(after), expected) << length;
    EXPECT_TRUE(messagestarts::noMessageLost(
        {cut, ""}, {readFile(dir.file("MES00.LOG")), readFile(dir.file("MES00.ALL"))}))
        << length;
  }
}

TEST(LogfoldAging, SizeLimit) {
  // 25 messages of 1000 bytes: with S10000, every message whose header starts before byte
  // 15000 moves.
  std::string log;
  for (int i = 101; i <= 125; ++i) {
    std::string header = compact(i, "95/01/02");
    // The 2 is for the closing CR LF: a 34-byte header, 964 fill bytes and 2 make 1000, so message
    // k of the log, counted from 0, starts at byte 1000 * k.
    log += header + std::string(1000 - header.size() - 2, 'b') + "\r\n";
  }
  ASSERT_EQ(log.size(), 25000u);
  // 25000 - 10000 = 15000, so the 15 messages 101 to 115 move and 116, which starts exactly at
  // 15000, stays.
  runAgingCase(
      {"S", log, "", false, {"S10000", kNoAge}, log.substr(15000), true, log.substr(0, 15000)});
  // Were only the leading 10 read, the limit would be 10 bytes and the whole log would move. The
  // case does not settle whether K is 1000 or 1024: 25000 - 10240 = 14760 also falls between the
  // headers at 14000 and 15000.
  runAgingCase({"S with a decimal",
                log,
                "",
                false,
                {"S10.0K", kNoAge},
                log.substr(15000),
                true,
                log.substr(0, 15000)});
}

TEST(LogfoldAging, PlainLayoutTerminators) {
  auto plain = [](int number) {
    std::string n = std::to_string(number);
    // Pads the number to three digits, so 1 becomes 001. The number must not exceed 999: with four
    // digits the unsigned subtraction wraps round and the string constructor throws.
    return std::string(3 - n.size(), '0') + n + "/X01   ABC01234 subject\r\n" +
           " 01    95/01/02 10:00\r\nbody\r\n";
  };
  const std::string terminator = " \x08\r\n";
  const std::string log =
      plain(1) + terminator + "\x81\x84\r\n" + plain(2) + terminator + plain(3) + terminator;
  // With C1 the split falls before the third message. The two terminators and the marker line
  // ahead of it disappear, while the terminator after the kept message stays in the log.
  runAgingCase({"terminators dropped from the archive only",
                log,
                "",
                false,
                {"C1", kNoAge},
                plain(3) + terminator,
                true,
                plain(1) + plain(2)});
}

// Both the 40000 messages and the 39000 to keep are above 32767, the largest signed 16-bit value,
// so a count held in such a type would give a different split.
TEST(LogfoldAging, CountsPastSixteenBits) {
  std::string log;
  for (int i = 100; i < 40100; ++i) log += compact(i, "95/01/02");
  // The messages here are headers alone, each 34 bytes long, so the 1000 that move take up the
  // first 34000 bytes.
  std::size_t keptFrom = 1000 * compact(100, "95/01/02").size();
  runAgingCase({"C39000 of 40000",
                log,
                "",
                false,
                {"C39000", kNoAge},
                log.substr(keptFrom),
                true,
                log.substr(0, keptFrom)});
}

TEST(LogfoldNewestFirst, KeepsNewMessagesAtTheHead) {
  const std::string recent = daysAgo(1);
  const std::string old = daysAgo(40);
  const std::string preamble = "CONNECT\r\n";
  // The item B turns the selection round: the head of the log stays and everything from the first
  // message past a threshold goes to the archive, even a recent one behind an old one. The
  // preamble and marker lines end up in neither file. In the S case a message is 47 bytes, so the
  // limit is 94; the third message starts at 94 and is the first to go.
  const AgingCase cases[] = {
      {"C2 keeps the first two",
       preamble + messages(109, 105, recent) + message(108, recent) + message(107, recent) +
           "1-1\r\n" + message(106, recent) + message(105, recent),
       "",
       false,
       {"C2", "B", "T10"},
       message(108, recent) + message(107, recent),
       true,
       message(106, recent) + message(105, recent)},
      {"an old message ends the head",
       message(109, recent) + message(108, old) + message(107, recent),
       "",
       false,
       {"T10", "B"},
       message(109, recent),
       true,
       message(108, old) + message(107, recent)},
      {"S counts from the log's start",
       messages(101, 103, recent),
       "",
       false,
       {"S" + std::to_string(2 * message(101, recent).size()), "B"},
       messages(101, 102, recent),
       true,
       message(103, recent)},
      {"all new: the log is rewritten without its preamble",
       preamble + messages(101, 102, recent) + "1-1\r\n",
       "",
       false,
       {"C9", "B"},
       messages(101, 102, recent),
       true,
       ""},
      {"all old: the log is deleted",
       messages(101, 102, old),
       "",
       false,
       {"T10", "B"},
       "",
       false,
       messages(101, 102, old)},
      {"flag D drops the rest",
       messages(101, 103, recent),
       "",
       false,
       {"C1", "B", "D"},
       message(101, recent),
       true,
       ""},
  };
  for (const AgingCase& c : cases) runAgingCase(c);
}

// The rest of a newest-first log goes whole, also past 32767 messages.
TEST(LogfoldNewestFirst, MovesEveryRemainingMessage) {
  std::string log;
  for (int i = 100; i < 40100; ++i) log += compact(i, "95/01/02");
  std::size_t one = compact(100, "95/01/02").size();
  // The one kept header is the first 34 bytes; the other 39999 messages must all reach the
  // archive, which is again more than a signed 16-bit count can hold.
  runAgingCase({"40000 messages",
                log,
                "",
                false,
                {"C1", "B", kNoAge},
                log.substr(0, one),
                true,
                log.substr(one)});
}

TEST(LogfoldAging, ArchiveThatCannotBeOpened) {
  TempDir dir;
  const std::string log = messages(101, 103);
  writeFile(dir.file("MES00.LOG"), log);
  // A directory under the archive's name makes opening it for writing fail, and does so for root
  // too, unlike permission bits.
  std::filesystem::create_directory(dir.file("MES00.ALL"));
  for (const std::vector<std::string>& items :
       {std::vector<std::string>{"C1", kNoAge}, {"C1", "B", kNoAge}}) {
    std::vector<std::string> args = {dir.file("MES00.LOG"), dir.file("MES00.ALL")};
    args.insert(args.end(), items.begin(), items.end());
    auto result = logfold(args);
    EXPECT_EQ(result.status, 255);
    // items[1] is "B" in the second list alone, where one error line is expected; the default mode
    // reports a second line after it.
    EXPECT_EQ(result.out,
              items[1] == "B" ? "outopen err\r\n" : "outopen err\r\nlogfoldout err\r\n");
    EXPECT_EQ(readFile(dir.file("MES00.LOG")), log);
    EXPECT_FALSE(fileExists(dir.file("_LOGFOLD.DAT")));
  }
}

TEST(LogfoldAging, ReadOnlyDirectory) {
  // Root is not held back by directory permission bits, so the failure this test needs would not
  // occur.
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write into a read-only directory";
  TempDir dir;
  std::filesystem::create_directory(dir.file("ro"));
  const std::string log = messages(101, 103);
  writeFile(dir.file("ro/MES00.LOG"), log);
  // Read and execute permission still let the program reach and read the log, but no file can be
  // created, renamed or deleted in the directory. The archive lies outside it, so it can be
  // created and the run fails later, on the log's side.
  std::filesystem::permissions(
      dir.file("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto result = logfold({dir.file("ro/MES00.LOG"), dir.file("MES00.ALL"), "C1", kNoAge});
  // Write permission comes back before the checks, so the directory can be cleared away whatever
  // they find.
  std::filesystem::permissions(dir.file("ro"), std::filesystem::perms::owner_all);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "bak out err\r\nmain out err\r\n");
  EXPECT_EQ(readFile(dir.file("ro/MES00.LOG")), log);
  // The archive this run created for the moved messages is taken away again.
  EXPECT_FALSE(fileExists(dir.file("MES00.ALL")));
}

}  // namespace
