// --dry-run and --verbose on generated logs of every layout and shape, across the thresholds: a
// dry run says on standard error what the real run then does and says (the same line but for
// its verb), prints nothing on standard output and leaves the directory exactly as it was; the
// real run's counts are those of the files afterwards, and the bytes it names are what the
// archive gained.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_starts.h"
#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

testsupport::RunResult logfold(const std::vector<std::string>& args,
                               const testsupport::RunOptions& options = {}) {
  return runProgram(testsupport::programPath("logfold"), args, options);
}

// The line of a real run from that of its dry run: "would move" becomes "moved", and so on.
std::string doneLine(std::string line) {
  const std::pair<std::string, std::string> verbs[] = {
      {": would move ", ": moved "},
      {": would drop ", ": dropped "},
      {": would sort ", ": sorted "},
      {": would leave ", ": left "},
  };
  for (const auto& [would, did] : verbs) {
    std::size_t at = line.find(would);
    if (at != std::string::npos)
      return line.replace(at, would.size(), did);
  }
  return "no verb in " + line;
}

// The number after word in line ("of 480" gives 480), commas left out; -1 when absent.
long long numberAfter(const std::string& line, const std::string& word) {
  std::size_t at = line.find(word);
  if (at == std::string::npos)
    return -1;
  long long value = 0;
  bool digits = false;
  for (std::size_t i = at + word.size(); i < line.size(); ++i) {
    if (line[i] == ',')
      continue;
    if (line[i] < '0' || line[i] > '9')
      break;
    value = value * 10 + (line[i] - '0');
    digits = true;
  }
  return digits ? value : -1;
}

// The number after the last word in line.
long long numberAfterLast(const std::string& line, const std::string& word) {
  std::size_t at = line.rfind(word);
  return at == std::string::npos ? -1 : numberAfter(line.substr(at), word);
}

// The shapes of the generated logs.
const std::vector<std::vector<std::string>> kShapes = {
    {"--count", "40"},
    {"--count", "60", "--banner", "--markers"},
    {"--count", "30", "--eol", "lf", "--no-final-eol"},
    {"--count", "30", "--eol", "cr", "--eof-mark"},
    {"--count", "50", "--dup-every", "4", "--order", "shuffle", "--markers"},
    {"--count", "25", "--body-lines", "0", "--closing-prompt"},
    {"--count", "35", "--long-line-every", "3", "--long-line-bytes", "20000"},
};

// Threshold items of the aging runs; every date lies 0 to 60 days back.
const std::vector<std::vector<std::string>> kItems = {
    {"T31"},           {"T0"},
    {"T10", "C5"},     {"T1000"},
    {"C20", "T99999"}, {"C0"},
    {"S2K", "T99999"}, {"S100K"},
    {"N20", "T99999"}, {"C10", "D", "T99999"},
    {"T20", "D"},      {"C1000", "T99999"},
};

std::vector<std::string> generatedLog(const std::string& layout,
                                      const std::vector<std::string>& shape, bool newestFirst) {
  std::vector<std::string> args = {"--layout",      layout, "--seed",        "7",
                                   "--oldest-days", "60",   "--newest-days", "0"};
  args.insert(args.end(), shape.begin(), shape.end());
  if (newestFirst)
    args.push_back("--dates-desc");
  return args;
}

// One log, one list of items: the dry run, then the real run with --verbose.
void expectDryRunEqualsRealRun(const std::string& log, const std::string& archiveBefore,
                               const std::vector<std::string>& items, const std::string& what) {
  TempDir dir;
  const std::string logPath = dir.file("MES00.LOG");
  const std::string archivePath = dir.file("MES00.ALL");
  writeFile(logPath, log);
  if (!archiveBefore.empty())
    writeFile(archivePath, archiveBefore);
  std::vector<std::string> args = {logPath, archivePath};
  args.insert(args.end(), items.begin(), items.end());

  const checks::DirectoryState before = checks::stateOf(dir.path());
  std::vector<std::string> dryArgs = args;
  dryArgs.push_back("--dry-run");
  auto dry = logfold(dryArgs);
  ASSERT_EQ(dry.status, 0) << what << dry.err;
  EXPECT_EQ(dry.out, "") << what;
  EXPECT_EQ(checks::stateOf(dir.path()), before) << what;
  ASSERT_TRUE(dry.err.ends_with("\r\n")) << what << dry.err;
  EXPECT_EQ(checks::occurrences(dry.err, "\r\n"), 1u) << what << dry.err;
  EXPECT_TRUE(dry.err.starts_with(logPath + ": would ")) << what << dry.err;

  std::vector<std::string> realArgs = args;
  realArgs.insert(realArgs.begin() + 1, "--verbose");
  auto real = logfold(realArgs);
  ASSERT_EQ(real.status, 0) << what << real.err;
  EXPECT_EQ(real.out, "") << what;
  EXPECT_EQ(real.err, doneLine(dry.err)) << what;

  // The counts and bytes of the line are those of the files.
  const std::string logAfter = readFile(logPath);
  const std::string archiveAfter = readFile(archivePath);
  const int layout = messagestarts::layoutOf(log);
  const bool drop = real.err.find(": dropped ") != std::string::npos;
  const long long moved = numberAfter(real.err, drop ? ": dropped " : ": moved ");
  const long long total = numberAfter(real.err, " of ");
  const long long kept = numberAfter(real.err, ", keeping ");
  const long long bytes = numberAfter(real.err, " messages (");
  EXPECT_EQ(total, static_cast<long long>(messagestarts::countMessageStarts(log, layout)))
      << what << real.err;
  EXPECT_EQ(kept, static_cast<long long>(messagestarts::countMessageStarts(logAfter, layout)))
      << what << real.err;
  EXPECT_EQ(moved + kept, total) << what << real.err;
  if (drop) {
    EXPECT_EQ(archiveAfter, archiveBefore) << what;
    EXPECT_EQ(fileExists(archivePath), !archiveBefore.empty()) << what;
    return;
  }
  std::string_view appended;
  ASSERT_TRUE(messagestarts::appendedText(archiveBefore, archiveAfter, appended)) << what;
  EXPECT_EQ(moved, static_cast<long long>(messagestarts::countMessageStarts(appended, layout)))
      << what << real.err;
  // The archive grows by the bytes named, less an end-of-file mark that the new text replaced.
  const long long markReplaced = bytes > 0 && archiveBefore.ends_with('\x1a') ? 1 : 0;
  EXPECT_EQ(static_cast<long long>(archiveAfter.size() - archiveBefore.size()),
            bytes - markReplaced)
      << what << real.err;
  EXPECT_EQ(fileExists(logPath), kept > 0) << what;
}

TEST(LogfoldDryRun, AgingEqualsTheRealRunOnGeneratedLogs) {
  const std::vector<std::string> archives = {"", "older text\r\n", "older\r\n\x1a"};
  std::size_t runs = 0;
  for (const std::string layout : {"compact", "h", "m", "plain"}) {
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
      const std::string log = testsupport::generateLog(generatedLog(layout, kShapes[shape], false));
      for (std::size_t i = 0; i < kItems.size(); ++i) {
        const std::string what = layout + " shape " + std::to_string(shape) + " items " +
                                 ::testing::PrintToString(kItems[i]);
        expectDryRunEqualsRealRun(log, archives[(shape + i) % archives.size()], kItems[i], what);
        ++runs;
      }
    }
  }
  EXPECT_EQ(runs, 4 * kShapes.size() * kItems.size());
}

// Flag B: logs that hold their newest messages first.
TEST(LogfoldDryRun, NewestFirstEqualsTheRealRun) {
  const std::vector<std::vector<std::string>> items = {
      {"T31", "B"}, {"C5", "B", "T99999"},       {"S3K", "B", "T99999"},
      {"T0", "B"},  {"C10", "B", "D", "T99999"}, {"T1000", "B"},
      {"C0", "B"},
  };
  for (const std::string layout : {"compact", "h", "m", "plain"}) {
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
      const std::string log = testsupport::generateLog(generatedLog(layout, kShapes[shape], true));
      for (const auto& list : items) {
        const std::string what = layout + " shape " + std::to_string(shape) + " newest first " +
                                 ::testing::PrintToString(list);
        expectDryRunEqualsRealRun(log, shape % 2 == 0 ? "" : "older\r\n", list, what);
      }
    }
  }
}

// Thresholds from the configuration file: the dry run reads it as the real run does, and
// touches neither it nor anything else.
TEST(LogfoldDryRun, ThresholdsFromTheConfigurationFile) {
  TempDir dir;
  const std::string cfg = dir.file("LOGFOLD.CFG");
  writeFile(cfg, "ALL=C9,T99999\r\nFORUM\\=C3,T99999\r\n");
  std::filesystem::create_directory(dir.file("FORUM"));
  const std::string log = testsupport::generateLog({"--layout", "h", "--count", "12"});
  writeFile(dir.file("FORUM/MES00.LOG"), log);
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", cfg}};
  const std::vector<std::string> args = {dir.file("FORUM/MES00.LOG"), dir.file("FORUM/MES00.ALL")};
  const checks::DirectoryState forumBefore = checks::stateOf(dir.file("FORUM"));
  auto dry = logfold({args[0], args[1], "--dry-run"}, options);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(dry.err.starts_with(dir.file("FORUM/MES00.LOG") + ": would move 9 of 12 messages ("))
      << dry.err;
  EXPECT_TRUE(dry.err.ends_with(" bytes) to " + dir.file("FORUM/MES00.ALL") + ", keeping 3\r\n"))
      << dry.err;
  EXPECT_EQ(checks::stateOf(dir.file("FORUM")), forumBefore);
  EXPECT_EQ(checks::namesIn(dir.path()), (std::vector<std::string>{"FORUM", "LOGFOLD.CFG"}));
  auto real = logfold({"--verbose", args[0], args[1]}, options);
  EXPECT_EQ(real.status, 0);
  EXPECT_EQ(real.err, doneLine(dry.err));
  EXPECT_EQ(readFile(dir.file("FORUM/MES00.ALL")).size(),
            static_cast<std::size_t>(numberAfter(real.err, " messages (")));
  EXPECT_EQ(readFile(cfg), "ALL=C9,T99999\r\nFORUM\\=C3,T99999\r\n");
}

// Nothing selected: the dry run and the real run both say so, and the log keeps its date.
TEST(LogfoldDryRun, NothingToDo) {
  TempDir dir;
  const std::string log =
      testsupport::generateLog({"--layout", "compact", "--count", "5", "--banner"});
  writeFile(dir.file("MES00.LOG"), log);
  const std::vector<std::string> args = {dir.file("MES00.LOG"), dir.file("MES00.ALL"), "T1000"};
  const checks::DirectoryState before = checks::stateOf(dir.path());
  const std::string line = dir.file("MES00.LOG") + ": would move 0 of 5 messages (0 bytes) to " +
                           dir.file("MES00.ALL") + ", keeping 5\r\n";
  auto dry = logfold({args[0], args[1], args[2], "--dry-run"});
  EXPECT_EQ(dry.err, line);
  auto real = logfold({args[0], args[1], args[2], "--verbose"});
  EXPECT_EQ(real.err, doneLine(line));
  EXPECT_EQ(checks::stateOf(dir.path()), before);
  // Without --verbose a real run says nothing.
  auto quiet = logfold(args);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// -S: the dry run says what the sort would change; the real run then does it and says the same.
TEST(LogfoldDryRun, SortEqualsTheRealSort) {
  const std::vector<std::vector<std::string>> shapes = {
      {"--count", "40", "--order", "shuffle"},
      {"--count", "40", "--order", "desc", "--markers", "--banner"},
      {"--count", "40", "--dup-every", "3"},
      {"--count", "40"},
      {"--count", "30", "--order", "shuffle", "--eol", "lf", "--no-final-eol", "--eof-mark"},
  };
  for (const std::string layout : {"compact", "h", "m", "plain"}) {
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
      const std::string what = layout + " shape " + std::to_string(shape);
      std::vector<std::string> args = {"--layout", layout, "--seed", "3"};
      args.insert(args.end(), shapes[shape].begin(), shapes[shape].end());
      const std::string log = testsupport::generateLog(args);
      TempDir dir;
      const std::string path = dir.file("MES00.LOG");
      writeFile(path, log);
      const checks::DirectoryState before = checks::stateOf(dir.path());
      auto dry = logfold({path, "-S", "--dry-run"});
      EXPECT_EQ(dry.status, 0) << what;
      EXPECT_EQ(dry.out, "") << what;
      EXPECT_EQ(checks::stateOf(dir.path()), before) << what;
      EXPECT_EQ(checks::occurrences(dry.err, "\r\n"), 1u) << what << dry.err;
      auto real = logfold({"--verbose", path, "-S"});
      EXPECT_EQ(real.status, 0) << what;
      EXPECT_EQ(real.err, doneLine(dry.err)) << what;
      const std::string after = readFile(path);
      const int layoutCode = messagestarts::layoutOf(log);
      const long long messages = numberAfter(real.err, path + ": sorted ");
      if (messages < 0) {
        // Already in order: nothing was written.
        EXPECT_EQ(real.err, path + ": left " +
                                std::to_string(messagestarts::countMessageStarts(log, layoutCode)) +
                                " messages as they are (already in order, each number once)\r\n")
            << what;
        EXPECT_EQ(checks::stateOf(dir.path()), before) << what;
        continue;
      }
      EXPECT_EQ(messages,
                static_cast<long long>(messagestarts::countMessageStarts(log, layoutCode)))
          << what;
      EXPECT_EQ(numberAfter(real.err, "keeping "),
                static_cast<long long>(messagestarts::countMessageStarts(after, layoutCode)))
          << what << real.err;
      EXPECT_EQ(numberAfter(real.err, " in "), static_cast<long long>(after.size()))
          << what << real.err;
      EXPECT_EQ(numberAfterLast(real.err, " of "), static_cast<long long>(log.size()))
          << what << real.err;
      // Sorted now: a second dry run finds nothing to change.
      auto again = logfold({path, "-S", "--dry-run"});
      EXPECT_EQ(again.err.find(": would leave "), path.size()) << what << again.err;
    }
  }
}

// The counts of -S, by hand: 100, 5, 3, 5 has three messages after a higher number and one
// second copy, and the sorted log keeps 3, the later 5 and 100.
TEST(LogfoldDryRun, SortCountsByHand) {
  TempDir dir;
  const std::string five = "    5 ABC01234  95/01/02 a\r\nfirst five\r\n";
  const std::string three = "    3 ABC01234  95/01/02 b\r\nthree\r\n";
  const std::string fiveAgain = "    5 ABC01234  95/01/02 a\r\nsecond five\r\n";
  const std::string log = "  100 ABC01234  95/01/01 x\r\n" + five + three + fiveAgain;
  writeFile(dir.file("M.LOG"), log);
  const std::string path = dir.file("M.LOG");
  auto dry = logfold({path, "-S", "--dry-run"});
  const std::size_t newSize = log.size() - five.size();
  EXPECT_EQ(dry.err, path +
                         ": would sort 4 messages (3 out of order, 1 second copy dropped), "
                         "keeping 3 in " +
                         std::to_string(newSize) + " of " + std::to_string(log.size()) +
                         " bytes\r\n");
  auto real = logfold({path, "-S", "--verbose"});
  EXPECT_EQ(real.err, doneLine(dry.err));
  EXPECT_EQ(readFile(path), three + fiveAgain + "  100 ABC01234  95/01/01 x\r\n");
}

// A dry run refuses what the real run would refuse, and still changes nothing: an archive that is
// a directory, a log that is being captured into, a -W.
TEST(LogfoldDryRun, RefusesWhatTheRealRunRefuses) {
  TempDir dir;
  const std::string log = "  123 ABC01234  95/01/02 x\r\nbody\r\n  124 ABC01234  95/01/03 y\r\n";
  std::filesystem::create_directory(dir.file("LOGS"));
  writeFile(dir.file("LOGS/MES00.LOG"), log);
  std::filesystem::create_directory(dir.file("ADIR"));
  const checks::DirectoryState before = checks::stateOf(dir.file("LOGS"));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string mes = dir.file("LOGS/MES00.LOG");
  const Case cases[] = {
      {{mes, dir.file("ADIR"), "C0", "--dry-run"},
       255,
       "outopen err\r\nlogfoldout err\r\n",
       "logfold: " + dir.file("ADIR") +
           ": not a regular file (a device, FIFO, socket or directory); refused\r\n"},
      {{mes, dir.file("NODIR/MES00.ALL"), "C0", "--dry-run"},
       255,
       "outopen err\r\nlogfoldout err\r\n",
       "logfold: " + dir.file("NODIR/MES00.ALL") + ": No such file or directory\r\n"},
      {{mes, mes, "C0", "--dry-run"},
       255,
       "",
       "logfold: " + mes + ": is the log itself; the archive must be another file\r\n"},
      {{mes, "-W", "S1", "--dry-run"},
       2,
       "",
       "logfold: --dry-run: only an aging run or -S can be tried; -W and -WD were not run\r\n"},
      {{dir.file("MES00/MES00.LOG"), "-WD", "S1", "--dry-run"},
       2,
       "",
       "logfold: --dry-run: only an aging run or -S can be tried; -W and -WD were not run\r\n"},
      // A dry run of what changes nothing is that run itself.
      {{mes, "--dry-run"},
       0,
       "95/01/02=00123 95/01/03=00124     2\x94\xad\x8c\xbe       62byte\r\n",
       ""},
  };
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", dir.file("LOGFOLD.CFG")}};
  for (const Case& c : cases) {
    auto result = logfold(c.args, options);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.out, c.out) << what;
    EXPECT_EQ(result.err, c.err) << what;
    EXPECT_EQ(checks::stateOf(dir.file("LOGS")), before) << what;
    EXPECT_EQ(checks::namesIn(dir.path()), (std::vector<std::string>{"ADIR", "LOGS"})) << what;
    EXPECT_TRUE(checks::namesIn(dir.file("ADIR")).empty()) << what;
  }
  // The same archive refused by the real run, with the same texts.
  auto real = logfold({mes, dir.file("ADIR"), "C0"}, options);
  EXPECT_EQ(real.out, cases[0].out);
  EXPECT_EQ(real.status, 255);
}

}  // namespace
