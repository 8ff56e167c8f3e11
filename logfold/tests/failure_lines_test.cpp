// Every failure of logfold says on standard error, in one line, which file failed and why
// ("logfold: /home/u/bbs/MES00.LOG: No such file or directory"), besides the fixed text that a
// front-end program reads on standard output, which stays as it always was. One table of the
// failures of every kind of run: aging, -S, -W and -WD, -R and -RD, listings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Escapes spell the bytes out, so the comparison with standard output does not depend on the
// encoding this source is saved in.
const std::string kNotSet = "\x96\xa2\x90\xdd\x92\xe8";  // 未設定
// Two messages, 123 with a body and 124 with none. Each run starts with these bytes in OK.LOG and
// must leave them there.
const std::string kHeader = "  123 ABC01234  95/01/02 x\r\nbody\r\n  124 ABC01234  95/01/03 y\r\n";
// The leading colon lets this follow "@NAME" directly, since lineAbout ends NAME at the first
// colon. Rows whose run would write the file add "; refused" after it; rows that only read it do
// not.
const std::string kNotRegular = ": not a regular file (a device, FIFO, socket or directory)";

// One run of logfold and all it must produce. The file names in args refer to the small set of
// files the test lays out anew for each row, so a row can use only those or names that are meant
// to be missing.
struct Case {
  std::string name;
  std::vector<std::string> args;  // "@NAME" is the temporary directory's NAME
  std::string configuration;      // the bytes of LOGFOLD.CFG; "-" no such file; "/" a directory
  std::string out;                // the fixed text, as before this line was added
  // 255 for every failure except the listings, which report the reason and still end with 0.
  int status;
  std::string err;  // "@NAME" at the start: the path of NAME follows "logfold: "
};

// "logfold: <path of NAME>: <rest>" and CR LF.
std::string lineAbout(const TempDir& dir, const std::string& wanted) {
  // Texts about an argument rather than a file of the directory, such as "-x: no such switch", are
  // taken as they stand. An empty text expects nothing at all on standard error, not a bare
  // "logfold: ".
  if (!wanted.starts_with("@"))
    return wanted.empty() ? "" : "logfold: " + wanted + "\r\n";
  // NAME runs from after the "@" to the first colon, so it may hold a slash but no colon. In
  // "@MISSING.LOG: No such file or directory" the colon is at index 12: the 11 characters before
  // it become a path, and the rest is appended with its colon. An "@" text without a colon would
  // make substr throw std::out_of_range.
  std::size_t end = wanted.find(':');
  return "logfold: " + dir.file(wanted.substr(1, end - 1)) + wanted.substr(end) + "\r\n";
}

// The checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it; the row's
// name in each message tells them apart.
TEST(LogfoldFailureLines, EveryFailureNamesTheFileAndTheReason) {
  const std::string viaCfg = " (named by LOGFOLD_CFG)";
  // A missing file gets advice inside the same parentheses, so this text replaces viaCfg and is
  // not followed by it.
  const std::string missingCfg =
      ": No such file or directory (named by LOGFOLD_CFG; run logfold -W to create it)";
  // Aging rows without threshold items take them from the configuration file, which is how they
  // reach its errors. Paths given with a slash come back with a backslash there: SUB/OK.LOG is
  // reported as SUB\OK.LOG. The rows for values that are too long exceed the 99 bytes clearly:
  // "S1" and 120 spaces make 122, "S" and 120 digits make 121.
  const Case cases[] = {
      // Summary and aging.
      {"missing log",
       {"@MISSING.LOG"},
       "-",
       "non file err\r\n",
       255,
       "@MISSING.LOG: No such file or directory"},
      {"missing log, aging",
       {"@MISSING.LOG", "@A.ALL", "S1"},
       "-",
       "non file err\r\n",
       255,
       "@MISSING.LOG: No such file or directory"},
      {"missing log, aging from the configuration",
       {"@MISSING.LOG", "@A.ALL"},
       "ALL=S1\r\n",
       "non file err\r\n",
       255,
       "@MISSING.LOG: No such file or directory"},
      {"a directory as the log", {"@SUB"}, "-", "non file err\r\n", 255, "@SUB" + kNotRegular},
      {"a directory as the log, aging",
       {"@SUB", "@A.ALL", "C0"},
       "-",
       "non file err\r\n",
       255,
       "@SUB" + kNotRegular + "; refused"},
      {"a FIFO as the log, aging",
       {"@FIFO.LOG", "@A.ALL", "C0"},
       "-",
       "non file err\r\n",
       255,
       "@FIFO.LOG" + kNotRegular + "; refused"},
      {"no header",
       {"@TITLE.LOG"},
       "-",
       "file title err\r\n",
       255,
       "@TITLE.LOG: no message header in its first 15190 bytes; not a message log"},
      {"no header, aging",
       {"@TITLE.LOG", "@A.ALL", "C0"},
       "-",
       "file title err\r\n",
       255,
       "@TITLE.LOG: no message header in its first 15190 bytes; not a message log"},
      {"items of both styles",
       {"@OK.LOG", "@A.ALL", "S1", "2"},
       "-",
       "input err\r\n",
       255,
       "S1 2: the threshold items mix letters (S100K C300) with bare numbers (100000 300); use "
       "one way"},
      {"bare, then a letter",
       {"@OK.LOG", "@A.ALL", "1", "C2"},
       "-",
       "input err\r\n",
       255,
       "1 C2: the threshold items mix letters (S100K C300) with bare numbers (100000 300); use "
       "one way"},
      {"unknown switch",
       {"@OK.LOG", "-x"},
       "-",
       "option err\r\n",
       255,
       "-x: no such switch (the switches are -S, -L, -W and -R)"},
      {"a switch without a letter",
       {"@OK.LOG", "-"},
       "-",
       "option err\r\n",
       255,
       "-: no such switch (the switches are -S, -L, -W and -R)"},
      {"an archive that is a directory",
       {"@OK.LOG", "@SUB", "C0"},
       "-",
       "outopen err\r\nlogfoldout err\r\n",
       255,
       "@SUB" + kNotRegular + "; refused"},
      {"an archive in a missing directory",
       {"@OK.LOG", "@NODIR/A.ALL", "C0"},
       "-",
       "outopen err\r\nlogfoldout err\r\n",
       255,
       "@NODIR/A.ALL: no such file"},
      {"an archive that is the log",
       {"@OK.LOG", "@OK.LOG", "C0"},
       "-",
       "",
       255,
       "@OK.LOG: is the log itself; the archive must be another file"},
      // The configuration file of an aging run.
      {"no configuration file",
       {"@OK.LOG", "@A.ALL"},
       "-",
       "non .CFGfile err\r\n",
       255,
       "@LOGFOLD.CFG" + missingCfg},
      {"a directory as the configuration file",
       {"@OK.LOG", "@A.ALL"},
       "/",
       "non .CFGfile err\r\n",
       255,
       "@LOGFOLD.CFG" + kNotRegular + viaCfg},
      {"no line for the log",
       {"@SUB/OK.LOG", "@A.ALL"},
       "OTHER\\=S1\r\n",
       "non ALLfile err\r\n",
       255,
       "@LOGFOLD.CFG: no line applies to SUB\\OK.LOG (logfold -W writes one; an ALL= line "
       "applies to every log)" +
           viaCfg},
      {"a value of both styles",
       {"@OK.LOG", "@A.ALL"},
       "ALL=S100 300\r\n",
       "input err\r\n",
       255,
       "@LOGFOLD.CFG: the value \"S100 300\" mixes items with a letter (S100K) and bare numbers" +
           viaCfg},
      {"a value too long",
       {"@SUB/OK.LOG", "@A.ALL"},
       "ALL=S1" + std::string(120, ' ') + "\r\n",
       "input err\r\n",
       255,
       "@LOGFOLD.CFG: the value of the line for SUB\\OK.LOG is longer than 99 bytes" + viaCfg},
      // -S.
      {"-S of a missing log",
       {"@MISSING.LOG", "-S"},
       "-",
       "non file err\r\n",
       255,
       "@MISSING.LOG: No such file or directory"},
      {"-S without a header",
       {"@TITLE.LOG", "-S"},
       "-",
       "file title err\r\n",
       255,
       "@TITLE.LOG: no message header in its first 15190 bytes; not a message log"},
      {"-S of a FIFO",
       {"@FIFO.LOG", "-S"},
       "-",
       "non file err\r\n",
       255,
       "@FIFO.LOG" + kNotRegular + "; refused"},
      // -W, -WD, -R, -RD.
      {"-WD of a log without a directory",
       {"MES01.LOG", "-WD", "S1"},
       "-",
       ".CFGopenfile err\r\n",
       255,
       "MES01.LOG: names no directory, so it has no directory entry (give the log with its "
       "directory: FORUM/MES01.LOG)"},
      {"-RD of a log without a directory",
       {"MES01.LOG", "-RD"},
       "-",
       ".CFGopenfile err\r\n",
       255,
       "MES01.LOG: names no directory, so it has no directory entry (give the log with its "
       "directory: FORUM/MES01.LOG)"},
      {"-W into a directory",
       {"@SUB/OK.LOG", "-W", "S1"},
       "/",
       ".CFGopenfile err\r\n",
       255,
       "@LOGFOLD.CFG" + kNotRegular + "; refused" + viaCfg},
      {"-W of a value too long",
       {"@SUB/OK.LOG", "-W", "S" + std::string(120, '1')},
       "-",
       "input err\r\n",
       255,
       "@LOGFOLD.CFG: the value S" + std::string(120, '1') +
           " is longer than 99 bytes; nothing was written" + viaCfg},
      {"-R without an entry",
       {"@SUB/OK.LOG", "-R"},
       "OK=T1\r\n",
       kNotSet + "\r\n",
       255,
       "@LOGFOLD.CFG: no entry SUB\\OK= (logfold -W writes one)" + viaCfg},
      {"-RD without an entry",
       {"@SUB/OK.LOG", "-RD"},
       "OK=T1\r\n",
       kNotSet + "\r\n",
       255,
       "@LOGFOLD.CFG: no entry SUB\\= (logfold -WD writes one)" + viaCfg},
      {"-R without a configuration file",
       {"@SUB/OK.LOG", "-R"},
       "-",
       kNotSet + "\r\n",
       255,
       "@LOGFOLD.CFG" + missingCfg},
      {"-R of a directory",
       {"@SUB/OK.LOG", "-R"},
       "/",
       kNotSet + "\r\n",
       255,
       "@LOGFOLD.CFG" + kNotRegular + viaCfg},
      // Listings end with 0, as the fixed format says, and still say what could not be read.
      {"-L of a missing directory",
       {"@MISSING", "-L"},
       "-",
       "",
       0,
       "@MISSING: No such file or directory"},
      {"-LD of a file", {"@OK.LOG", "-LD"}, "-", "", 0, "@OK.LOG: Not a directory"},
      {"-L of an empty name",
       {"", "-LS"},
       "-",
       "",
       0,
       "\"\": an empty directory name; nothing to list"},
  };
  // Each row gets its own directory, so nothing a run does can affect the next row.
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir.file("OK.LOG"), kHeader);
    // Only 26 bytes long, yet the expected error still speaks of the first 15190 bytes: the text
    // gives the search limit, not the size of the file.
    writeFile(dir.file("TITLE.LOG"), "no header here\r\nnor here\r\n");
    // Serves as the directory passed where a file is wanted, and as the parent of the second
    // OK.LOG, so it must exist before that file is written.
    std::filesystem::create_directory(dir.file("SUB"));
    writeFile(dir.file("SUB/OK.LOG"), kHeader);
    // Nobody ever writes to this FIFO, so a plain blocking open for reading would wait forever;
    // the time limit below covers that.
    checks::makeFifo(dir.file("FIFO.LOG"));
    const std::string cfg = dir.file("LOGFOLD.CFG");
    // "/" and "-" are markers, never contents. An empty string would create an empty file, which
    // is not the same as "-".
    if (c.configuration == "/")
      std::filesystem::create_directory(cfg);
    else if (c.configuration != "-")
      writeFile(cfg, c.configuration);
    // The first argument is the limit in seconds for timeout. A run that hangs ends with 124,
    // which no row expects, so it fails its row instead of blocking the whole test.
    std::vector<std::string> args = {"60", testsupport::programPath("logfold")};
    // An empty argument does not start with "@" and is passed on empty, as the last listing row
    // needs.
    for (const std::string& arg : c.args)
      args.push_back(arg.starts_with("@") ? dir.file(arg.substr(1)) : arg);
    testsupport::RunOptions options;
    // Set even when the file was not created: the rows marked "-" need the variable to name a
    // missing file.
    options.environment = {{"LOGFOLD_CFG", cfg}};
    // Taken after the last file is laid out and before the run, so any difference later is the
    // run's doing.
    const std::vector<std::string> namesBefore = checks::namesIn(dir.path());
    auto result = testsupport::runProgram("/usr/bin/timeout", args, options);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    // Compared whole, so a second line or a missing CR LF fails as well.
    EXPECT_EQ(result.err, lineAbout(dir, c.err)) << c.name;
    // Catches an archive, a configuration file or a work file that a failed run left behind.
    EXPECT_EQ(checks::namesIn(dir.path()), namesBefore) << c.name;
    // The names alone would not show changed contents. This matters for rows with C0, which asks
    // for every message to be moved.
    EXPECT_EQ(readFile(dir.file("OK.LOG")), kHeader) << c.name;
  }
}

// A file the system refuses to the user (root reads everything, so only for others).
TEST(LogfoldFailureLines, UnreadableFiles) {
  // The effective user is what counts for file access, and root would pass the permission bits
  // removed below.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root may read any file";
  TempDir dir;
  writeFile(dir.file("OK.LOG"), kHeader);
  writeFile(dir.file("LOGFOLD.CFG"), "ALL=S1\r\n");
  // Permissions go last, because the files could not be written once they are taken away.
  std::filesystem::permissions(dir.file("OK.LOG"), std::filesystem::perms::none);
  std::filesystem::permissions(dir.file("LOGFOLD.CFG"), std::filesystem::perms::none);
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", dir.file("LOGFOLD.CFG")}};
  // No time limit is needed here: both files are regular ones, so opening them cannot block.
  auto logfold = [&](const std::vector<std::string>& args) {
    return testsupport::runProgram(testsupport::programPath("logfold"), args, options);
  };
  // A summary needs no thresholds, so the log is what it complains about, although the
  // configuration file is unreadable too.
  auto summary = logfold({dir.file("OK.LOG")});
  EXPECT_EQ(summary.out, "non file err\r\n");
  EXPECT_EQ(summary.err, "logfold: " + dir.file("OK.LOG") + ": Permission denied\r\n");
  // Without threshold items the run needs the configuration file. Both files are unreadable and
  // only that one is named, so its failure has to be met before the log's.
  auto aging = logfold({dir.file("OK.LOG"), dir.file("A.ALL")});
  EXPECT_EQ(aging.out, "non .CFGfile err\r\n");
  EXPECT_EQ(aging.err, "logfold: " + dir.file("LOGFOLD.CFG") +
                           ": Permission denied (named by LOGFOLD_CFG)\r\n");
}

}  // namespace
