// Tests of the configuration file: key matching, the best line for a log, the entries written
// and printed by -W, -WD, -R and -RD, and the paths the keys come from.
#include "logfold/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logfold/log_paths.h"
#include "support/program_runner.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The bytes -R and -RD print, followed by CRLF and with exit status 255, when the log has no entry
// of its own. Written as escapes, the comparison does not depend on the encoding this source is
// saved in.
const std::string kNotSet = "\x96\xa2\x90\xdd\x92\xe8";  // 未設定

// The configuration file as LOGFOLD_CFG names it.
ConfigLocation named(const std::string& path) {
  // Only the source and the path are set; the other members keep their defaults.
  ConfigLocation location;
  location.source = ConfigSource::environment;
  location.path = path;
  return location;
}

// The directory keeps its slashes exactly as given, so directory + name is the path again. The
// entry path is the last directory's name, a "\" and the file name; a run of slashes counts as one
// separator, so a/FORUM//MES01.LOG still gives FORUM\MES01.LOG. When the parent is the root, ".",
// ".." or absent there is no name to write, so the entry path is the file name alone and
// namesDirectory is false.
TEST(LogfoldLogPaths, Split) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* entryPath;
    bool namesDirectory;
  };
  const Case cases[] = {
      {"/home/u/HOST/FORUM/MES01.LOG", "/home/u/HOST/FORUM/", "MES01.LOG", "FORUM\\MES01.LOG",
       true},
      {"FORUM/MES01.LOG", "FORUM/", "MES01.LOG", "FORUM\\MES01.LOG", true},
      {"MES01.LOG", "", "MES01.LOG", "MES01.LOG", false},
      {"/MES01.LOG", "/", "MES01.LOG", "MES01.LOG", false},
      {"./MES01.LOG", "./", "MES01.LOG", "MES01.LOG", false},
      {"../MES01.LOG", "../", "MES01.LOG", "MES01.LOG", false},
      {"a/FORUM//MES01.LOG", "a/FORUM//", "MES01.LOG", "FORUM\\MES01.LOG", true},
      {"/h/F.X/MES01", "/h/F.X/", "MES01", "F.X\\MES01", true},
      // 表 (95 5C): the trail byte 5C is the directory's own; only "/" separates.
      {"/h/\x95\x5c/MES01.LOG", "/h/\x95\x5c/", "MES01.LOG", "\x95\x5c\\MES01.LOG", true},
      {"\x95\x5c\x95\x5c/\x83\x62.LOG", "\x95\x5c\x95\x5c/", "\x83\x62.LOG",
       "\x95\x5c\x95\x5c\\\x83\x62.LOG", true},
  };
  for (const Case& c : cases) {
    LogPathParts parts = splitLogPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.entryPath, c.entryPath) << c.path;
    EXPECT_EQ(parts.namesDirectory, c.namesDirectory) << c.path;
  }
}

// The second argument replaces everything from the last "." of the final path component.
TEST(LogfoldLogPaths, FileNames) {
  EXPECT_EQ(makeFileName("/usr/local/bin/logfold", ".CFG"), "/usr/local/bin/logfold.CFG");
  EXPECT_EQ(makeFileName("/usr/local/bin/logfold.exe", ".CFG"), "/usr/local/bin/logfold.CFG");
  // A dot before the last slash belongs to a directory and is no extension: cutting at the last
  // dot of the whole path would give /opt/v1.CFG.
  EXPECT_EQ(makeFileName("/opt/v1.2/logfold", ".CFG"), "/opt/v1.2/logfold.CFG");
  EXPECT_EQ(makeFileName("/x/LOGFOLD.CFG", ".BAK"), "/x/LOGFOLD.BAK");
  // A path that is empty or ends in a slash has no name to cut, so the second argument becomes the
  // whole file name.
  EXPECT_EQ(makeFileName("/logs/", "_LOGFOLD.DAT"), "/logs/_LOGFOLD.DAT");
  EXPECT_EQ(makeFileName("", "_LOGFOLD.DAT"), "_LOGFOLD.DAT");
  // The name ends at a carriage return, and what follows it is dropped.
  EXPECT_EQ(makeFileName("name\rrest", ".CFG"), "name.CFG");
}

// The result tells which kind of line matched: 3 for DIR\NAME, 1 for a key without a directory, 0
// for a directory line DIR\, and -1 for none. The extension may be left out of the line.
TEST(LogfoldMatchConfigKey, Results) {
  struct Case {
    const char* line;
    const char* key;
    int result;
    std::size_t valueOffset;
  };
  // The value offset is the index just after "=", with blanks before "=" skipped and blanks after
  // it kept: in "MES01.LOG = T30" the "=" stands at 10, so the offset is 11 and the value starts
  // with a space. A line that holds only the name does not match a key with a directory, although
  // BestLine below expects such a line to serve that log too. A "*" before the key, even after
  // blanks, keeps the line from matching.
  const Case cases[] = {
      {"MES01=T30", "MES01.LOG", 1, 6},
      {"MES01.LOG = T30", "MES01.LOG", 1, 11},
      {"  mes01 =T30", "MES01.LOG", 1, 9},
      {"FORUM\\=S500K", "FORUM\\MES01.LOG", 0, 7},
      {"FORUM\\MES01 = S50K", "FORUM\\MES01.LOG", 3, 13},
      {"forum\\mes01.log=S50K", "FORUM\\MES01.LOG", 3, 16},
      {"FORUM=S1", "FORUM\\MES01.LOG", -1, 0},
      {"FORUM\\MES02=S1", "FORUM\\MES01.LOG", -1, 0},
      {"MES01=S1", "FORUM\\MES01.LOG", -1, 0},
      {"ALL = S1M", "ALL", 1, 5},
      {"F.X\\MES01=S1", "F.X\\MES01.LOG", 3, 10},
      {"F = S1", "F.X\\MES01.LOG", -1, 0},
      {"F.X\\ = S1", "F.X\\MES01.LOG", 0, 6},
      {"ALLX = S1M", "ALL", -1, 0},
      {"*ALL = S1", "ALL", -1, 0},
      {" *ALL = S1", "ALL", -1, 0},
      {"ALL S1", "ALL", -1, 0},
      {"= S1", "ALL", -1, 0},
      {"", "ALL", -1, 0},
  };
  for (const Case& c : cases) {
    // 99 is an offset no case expects, so the 0 wanted for a line that does not match shows that
    // the function sets the offset in that case too.
    std::size_t offset = 99;
    EXPECT_EQ(matchConfigKey(c.line, c.key, offset), c.result) << c.line << " / " << c.key;
    EXPECT_EQ(offset, c.valueOffset) << c.line << " / " << c.key;
  }
}

// Keys holding Shift-JIS: ASCII case is ignored on single-byte characters only, and a trail
// byte is never a "\". ッ is 83 62, ィ 83 42 (what upper-casing every byte makes of ッ), ヂ 83 61,
// ア 83 41, ホ 83 7A, ソ 83 5C, 表 95 5C, 濬 E0 5C, ム 83 80; ｱ (B1) is a single byte.
TEST(LogfoldMatchConfigKey, ShiftJisKeys) {
  struct Case {
    const char* line;
    const char* key;
    int result;
    std::size_t valueOffset;
  };
  const Case cases[] = {
      {"\x83\x62\\MES01=C7", "\x83\x62\\MES01.LOG", 3, 9},
      {"\x83\x62\\mes01=C7", "\x83\x62\\MES01.LOG", 3, 9},
      {"\x83\x62\\MES01=C7", "\x83\x42\\MES01.LOG", -1, 0},
      {"\x83\x42\\MES01=C7", "\x83\x62\\MES01.LOG", -1, 0},
      {"\x83\x62\\=C7", "\x83\x42\\MES01.LOG", -1, 0},
      {"\x83\x61\\A=1", "\x83\x41\\A.LOG", -1, 0},
      {"\x83\x41\\A=1", "\x83\x61\\A.LOG", -1, 0},
      {"\x83\x5a\\A=1", "\x83\x7a\\A.LOG", -1, 0},
      {"\x83\x7a\\a=1", "\x83\x7a\\A.LOG", 3, 5},
      {"ab\x83\x62"
       "cd\\=1",
       "AB\x83\x62"
       "CD\\X.LOG",
       0, 8},
      // A trail byte 5C is no "\": 表= is no directory line of 表, 表MES01 no DIR\NAME line.
      {"\x95\x5c=C20", "\x95\x5c\\MES01.LOG", -1, 0},
      {"\x95\x5c\\=C20", "\x95\x5c\\MES01.LOG", 0, 4},
      {"\x95\x5c\\MES01 = S1", "\x95\x5c\\MES01.LOG", 3, 10},
      {"\x95\x5cMES01=S1", "\x95\x5cMES01.LOG", 1, 8},
      {"\x95\x5c=S1", "\x95\x5c.LOG", 1, 3},
      {"\x83\x5c\\=1", "\x83\x5c\\X.LOG", 0, 4},
      {"\x83\x5c=1", "\x83\x5c\\X.LOG", -1, 0},
      {"\xe0\x5c\\=1", "\xe0\x5c\\X.LOG", 0, 4},
      {"\xe0\x5c=1", "\xe0\x5c\\X.LOG", -1, 0},
      {"\x83\x80\\X=1", "\x83\x80\\X.LOG", 3, 5},
      {"\xb1\\x=1", "\xb1\\X.LOG", 3, 4},
      // A "." in a directory after a double-byte character is still no extension.
      {"\x95\x5c.X\\=1", "\x95\x5c.X\\M.LOG", 0, 6},
      {"\x95\x5c=1", "\x95\x5c.X\\M.LOG", -1, 0},
      // A lead byte without a trail byte stands alone.
      {"\x83=1", "\x83.LOG", 1, 2},
  };
  for (const Case& c : cases) {
    std::size_t offset = 99;
    EXPECT_EQ(matchConfigKey(c.line, c.key, offset), c.result) << c.line << " / " << c.key;
    EXPECT_EQ(offset, c.valueOffset) << c.line << " / " << c.key;
  }
}

// The closest line wins wherever it stands in the file: DIR\NAME, then the name alone, then DIR\,
// then ALL. Between two lines of the same rank the first one is taken.
TEST(LogfoldReadConfigThresholds, BestLine) {
  TempDir dir;
  const std::string cfg = dir.file("T.CFG");
  // The lines run from the weakest to the strongest, so taking the first or the last match could
  // not pass all the cases; a later case has the strongest line first.
  const std::string all4 =
      "ALL = S1M\r\nFORUM\\ = S500K\r\nMES01 = S100K\r\nFORUM\\MES01 = S50K\r\n";
  const std::string all3 = "ALL = S1M\r\nFORUM\\ = S500K\r\nMES01 = S100K\r\n";
  struct Case {
    std::string file;
    std::string log;
    bool read;
    std::int32_t size;
    bool drop;
  };
  // An untouched set, whose size limit is what a case expects when its line sets none.
  const ThresholdSet d;
  // K and M multiply by 1000 and 1000000, and a bare number, as in X=1, is a size. A false result
  // does not mean an unchanged set: "S100 300" fails at the blank with 100 already stored. The
  // 99-byte limit counts all that follows "=": a space, S and 97 digits make exactly 99 and are
  // read, with the size held at 2147483647, while one digit more is refused. Trailing blanks count
  // as well. CR, LF and CRLF each end a line, and the last line needs no ending.
  const Case cases[] = {
      {all4, "/h/HOST/FORUM/MES01.LOG", true, 50000, false},
      {all3, "/h/HOST/FORUM/MES01.LOG", true, 100000, false},
      {all4, "/h/HOST/FORUM/MES02.LOG", true, 500000, false},
      {all4, "/h/HOST/OTHER/MES02.LOG", true, 1000000, false},
      {all4, "MES01.LOG", true, 100000, false},
      {"FORUM\\MES01 = S50K\r\nMES01 = S100K\r\nALL = S1M\r\n", "/h/FORUM/MES01.LOG", true, 50000,
       false},
      {"ALL = S1\r\nALL = S2\r\n", "/h/F/X.LOG", true, 1, false},
      {"*ALL = S1\r\nALL = S2\r\n", "/h/F/X.LOG", true, 2, false},
      {" *ALL = S1\r\n", "/h/F/X.LOG", false, d.sizeLimit, false},
      {"ALL = D,S100\r\n", "/h/F/X.LOG", true, d.sizeLimit, false},
      {"ALL = S100,D\r\n", "/h/F/X.LOG", true, 100, true},
      {"ALL = S100 300\r\n", "/h/F/X.LOG", false, 100, false},
      {"ALL=S7", "/h/F/X.LOG", true, 7, false},
      {"ALL = S7\nX=1\rFORUM\\=S8\n", "/h/FORUM/Y.LOG", true, 8, false},
      {"ALL = S7\nX=1\rFORUM\\=S8\n", "/h/FORUM/X.LOG", true, 1, false},
      {"ALL = S" + std::string(97, '1') + "\r\n", "/h/F/X.LOG", true, 2147483647, false},
      // A value longer than 99 bytes is refused rather than cut inside an item.
      {"ALL = S" + std::string(98, '1') + "\r\n", "/h/F/X.LOG", false, d.sizeLimit, false},
      {"ALL = S1" + std::string(20000, ' ') + "\r\n", "/h/F/X.LOG", false, d.sizeLimit, false},
  };
  for (const Case& c : cases) {
    writeFile(cfg, c.file);
    // A new set for each case, so that no limit from the case before can pass for one read now.
    ThresholdSet t;
    EXPECT_EQ(readConfigThresholds(named(cfg), splitLogPath(c.log), t), c.read) << c.file << c.log;
    EXPECT_EQ(t.sizeLimit, c.size) << c.file << c.log;
    EXPECT_EQ(t.drop, c.drop) << c.file << c.log;
  }
  ThresholdSet t;
  EXPECT_FALSE(readConfigThresholds(named(dir.file("MISSING.CFG")), splitLogPath("/h/F/X.LOG"), t));
}

// LOGFOLD_CFG is looked at before the other places, so neither a file beside the built program nor
// the user's own directory affects these runs. The path must not be empty, since an empty
// LOGFOLD_CFG counts as unset.
testsupport::RunResult logfold(const std::string& cfg, const std::vector<std::string>& args) {
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", cfg}};
  return testsupport::runProgram(testsupport::programPath("logfold"), args, options);
}

// The log itself is not written in this test: these switches take the key from the log's path
// alone.
TEST(LogfoldConfigEntry, WriteAndPrint) {
  TempDir dir;
  const std::string cfg = dir.file("LOGFOLD.CFG");
  const std::string log = dir.file("FORUM/MES01.LOG");
  struct Case {
    std::string name;
    std::string before;  // "-" for no file
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string after;  // "-" for no file
  };
  // -W and -WD join their arguments with commas, and the file they write back has CRLF after every
  // line, so "X=1\n" becomes "X=1\r\n" and an unfinished last line is ended before an entry is
  // added. The print switches leave the file byte for byte as it was and print the value
  // unchecked, as "S5 ,x" shows. In the refused value S1, a comma and 97 digits make 100 bytes,
  // one past the limit.
  const Case cases[] = {
      {"-W without a file adds the entry",
       "-",
       {log, "-W", "S100K", "C300"},
       "",
       0,
       "FORUM\\MES01=S100K,C300\r\n"},
      {"-W replaces the entry in place and drops later ones",
       "* comment\r\nFORUM\\MES01 = T1\r\nALL=S1\r\nforum\\mes01.log=T2\r\nMES01=T3\r\n",
       {log, "-W", "S100K", "C300"},
       "",
       0,
       "* comment\r\nFORUM\\MES01=S100K,C300\r\nALL=S1\r\nMES01=T3\r\n"},
      {"-W adds at the end",
       "ALL=S1\r\nFORUM\\=S2",
       {log, "-w", "T5"},
       "",
       0,
       "ALL=S1\r\nFORUM\\=S2\r\nFORUM\\MES01=T5\r\n"},
      {"-W with no value", "ALL=S1\r\n", {log, "-W"}, "", 0, "ALL=S1\r\nFORUM\\MES01=\r\n"},
      {"-WD writes the directory entry",
       "FORUM\\MES01=T1\r\nFORUM\\ = T2\r\nX=1\n",
       {log, "-WD", "S100K", "C300"},
       "",
       0,
       "FORUM\\MES01=T1\r\nFORUM\\=S100K,C300\r\nX=1\r\n"},
      {"-WDD is -W", "", {log, "-WDD", "S1"}, "", 0, "FORUM\\MES01=S1\r\n"},
      {"-W for a log without a directory",
       "MES01=T30\r\n",
       {"MES01.LOG", "-W", "T9"},
       "",
       0,
       "MES01=T9\r\n"},
      {"-R prints the log's entry",
       "MES01=T30\r\nFORUM\\MES01=T60\r\n",
       {log, "-R"},
       "T60\r\n",
       0,
       "MES01=T30\r\nFORUM\\MES01=T60\r\n"},
      {"-R does not take a name line for a log with a directory",
       "MES01=T30\r\n",
       {log, "-R"},
       kNotSet + "\r\n",
       255,
       "MES01=T30\r\n"},
      {"-R of a log without a directory",
       "MES01=T30\r\n",
       {"MES01.LOG", "-R"},
       "T30\r\n",
       0,
       "MES01=T30\r\n"},
      {"-RD prints the directory entry",
       "FORUM\\MES01=T60\r\nFORUM\\=S5 ,x",
       {log, "-RD"},
       "S5 ,x\r\n",
       0,
       "FORUM\\MES01=T60\r\nFORUM\\=S5 ,x"},
      {"-R without a file", "-", {log, "-R"}, kNotSet + "\r\n", 255, "-"},
      {"-RD without an entry", "ALL=S1\r\n", {log, "-RD"}, kNotSet + "\r\n", 255, "ALL=S1\r\n"},
      {"-WD for a log without a directory",
       "ALL=S1\r\n",
       {"MES01.LOG", "-WD", "S1"},
       ".CFGopenfile err\r\n",
       255,
       "ALL=S1\r\n"},
      {"a dot in the directory stays in the key",
       "",
       {dir.file("F.X/MES01.LOG"), "-W", "S1"},
       "",
       0,
       "F.X\\MES01=S1\r\n"},
      {"-WD with a dot in the directory",
       "",
       {dir.file("F.X/MES01.LOG"), "-WD", "S1"},
       "",
       0,
       "F.X\\=S1\r\n"},
      {"-W refuses a value past 99 bytes",
       "ALL=S1\r\n",
       {log, "-W", "S1", std::string(97, '1')},
       "input err\r\n",
       255,
       "ALL=S1\r\n"},
  };
  for (const Case& c : cases) {
    // The file of the case before must go, or the cases that start without one would find it.
    // Removing a file that is not there is no error, which the first pass relies on.
    std::filesystem::remove(cfg);
    // An empty string is not the same as "-": it writes a file of no bytes.
    if (c.before != "-")
      writeFile(cfg, c.before);
    auto result = logfold(cfg, c.args);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(testsupport::fileExists(cfg), c.after != "-") << c.name;
    if (c.after != "-") {
      EXPECT_EQ(readFile(cfg), c.after) << c.name;
    }
    // No backup is left behind, whether the run wrote, printed or failed.
    EXPECT_FALSE(testsupport::fileExists(dir.file("LOGFOLD.BAK"))) << c.name;
  }
}

// Three failures that each have their own message, namely no file, no line for the log and a value
// that cannot be read, then a run that works.
TEST(LogfoldConfigEntry, AgingFromTheConfigurationFile) {
  TempDir dir;
  const std::string cfg = dir.file("LOGFOLD.CFG");
  std::string log;
  // Three-digit numbers make all five messages equally long, so the size of the first is also
  // where the second begins.
  for (int i = 101; i <= 105; ++i) log += "  " + std::to_string(i) + " ABC01234  95/01/02 x\r\n";
  const std::string one = "  101 ABC01234  95/01/02 x\r\n";
  writeFile(dir.file("MES01.LOG"), log);
  auto missing = logfold(cfg, {dir.file("MES01.LOG"), dir.file("A.ALL")});
  EXPECT_EQ(missing.out, "non .CFGfile err\r\n");
  EXPECT_EQ(missing.status, 255);
  writeFile(cfg, "OTHER=C1\r\n");
  auto none = logfold(cfg, {dir.file("MES01.LOG"), dir.file("A.ALL")});
  EXPECT_EQ(none.out, "non ALLfile err\r\n");
  EXPECT_EQ(none.status, 255);
  writeFile(cfg, "ALL=C1 300\r\n");
  auto bad = logfold(cfg, {dir.file("MES01.LOG"), dir.file("A.ALL")});
  EXPECT_EQ(bad.out, "input err\r\n");
  EXPECT_EQ(bad.status, 255);
  // None of the failed runs has touched the log.
  EXPECT_EQ(readFile(dir.file("MES01.LOG")), log);
  // The counts show which line was used: C4 keeps four of the five messages and moves only 101,
  // where ALL's C1 would have kept just one.
  writeFile(cfg, "ALL=C1\r\nMES01=C4,T99999\r\n");
  auto good = logfold(cfg, {dir.file("MES01.LOG"), dir.file("A.ALL")});
  EXPECT_EQ(good.out, "");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(readFile(dir.file("A.ALL")), one);
  EXPECT_EQ(readFile(dir.file("MES01.LOG")), log.substr(one.size()));
}

// Directories named with a double-byte character whose trail byte is 5C or a small letter
// (0x61-0x7A): -W and -WD write the name as it is, -R and -RD find it and only it (not the
// directory whose trail byte is the capital), and an aging run takes its thresholds from it.
TEST(LogfoldConfigEntry, DirectoriesNamedInShiftJis) {
  std::vector<std::string> names = {"\x95\x5c", "\x83\x5c", "\x81\x5c", "\xe0\x5c"};
  // Adds 83 61 to 83 7A, 26 names, to the four whose trail byte is 5C.
  for (int trail = 0x61; trail <= 0x7a; ++trail)
    names.push_back({'\x83', static_cast<char>(trail)});
  const std::string message1 = "  101 ABC01234  95/01/02 x\r\n";
  const std::string log = message1 + "  102 ABC01234  95/01/02 y\r\n";
  for (const std::string& name : names) {
    TempDir dir;
    const std::string cfg = dir.file("LOGFOLD.CFG");
    // The name that upper-casing byte by byte would produce: 83 62 becomes 83 42, another
    // character. For a trail byte of 5C nothing changes, so capital equals name and the checks on
    // the other directory are skipped.
    std::string capital = name;
    if (capital[1] >= 'a' && capital[1] <= 'z')
      capital[1] = static_cast<char>(capital[1] - 'a' + 'A');
    std::filesystem::create_directories(dir.file("HOST/" + name));
    std::filesystem::create_directories(dir.file("HOST/" + capital));
    const std::string own = dir.file("HOST/" + name + "/MES01.LOG");
    const std::string other = dir.file("HOST/" + capital + "/MES01.LOG");
    // Failure messages show the name with escapes instead of raw Shift-JIS bytes.
    const std::string what = testing::PrintToString(name);

    auto written = logfold(cfg, {own, "-W", "C7"});
    EXPECT_EQ(written.status, 0) << what;
    EXPECT_EQ(readFile(cfg), name + "\\MES01=C7\r\n") << what;
    // The directory entry is added after the log's own entry, which stays; the prints below need
    // both.
    auto directory = logfold(cfg, {own, "-WD", "C1", "T99999"});
    EXPECT_EQ(directory.status, 0) << what;
    EXPECT_EQ(readFile(cfg), name + "\\MES01=C7\r\n" + name + "\\=C1,T99999\r\n") << what;

    struct Print {
      std::string log;
      std::string switchText;
      std::string out;
      int status;
    };
    std::vector<Print> prints = {{own, "-R", "C7\r\n", 0}, {own, "-RD", "C1,T99999\r\n", 0}};
    // If the two names were taken as equal, these runs would print C7 and C1,T99999 with status 0.
    if (capital != name) {
      prints.push_back({other, "-R", kNotSet + "\r\n", 255});
      prints.push_back({other, "-RD", kNotSet + "\r\n", 255});
    }
    for (const Print& p : prints) {
      auto printed = logfold(cfg, {p.log, p.switchText});
      EXPECT_EQ(printed.out, p.out) << what << " " << p.switchText;
      EXPECT_EQ(printed.status, p.status) << what << " " << p.switchText;
    }

    // Aging with the directory's line: C1 moves the first message; the directory with the
    // capital falls back to ALL, which keeps both.
    writeFile(cfg, "ALL=C9,T99999\r\n" + name + "\\=C1,T99999\r\n");
    // The configuration just written has no line for MES01 itself, so the thresholds can come only
    // from the directory's line or from ALL.
    writeFile(own, log);
    auto aged = logfold(cfg, {own, dir.file("HOST/" + name + "/MES01.ALL")});
    EXPECT_EQ(aged.status, 0) << what;
    EXPECT_EQ(readFile(own), log.substr(message1.size())) << what;
    EXPECT_EQ(readFile(dir.file("HOST/" + name + "/MES01.ALL")), message1) << what;
    // Matching the wrong directory would apply C1 and move the first message. With nothing to
    // move, the .ALL file is not even created.
    if (capital != name) {
      writeFile(other, log);
      auto kept = logfold(cfg, {other, dir.file("HOST/" + capital + "/MES01.ALL")});
      EXPECT_EQ(kept.status, 0) << what;
      EXPECT_EQ(readFile(other), log) << what;
      EXPECT_FALSE(testsupport::fileExists(dir.file("HOST/" + capital + "/MES01.ALL"))) << what;
    }
  }
}

// A configuration file that exists but cannot be read is not taken for an empty one.
TEST(LogfoldConfigEntry, UnreadableFileIsNotReplaced) {
  TempDir dir;
  const std::string cfg = dir.file("LOGFOLD.CFG");
  // A directory in the file's place cannot be read as a file by any user, whereas removing read
  // permission would not stop a run as root.
  std::filesystem::create_directory(cfg);
  auto result = logfold(cfg, {dir.file("FORUM/MES01.LOG"), "-W", "S1"});
  EXPECT_EQ(result.out, ".CFGopenfile err\r\n");
  EXPECT_EQ(result.status, 255);
  // The directory was neither replaced by a new file nor renamed to the backup name.
  EXPECT_TRUE(std::filesystem::is_directory(cfg));
  EXPECT_FALSE(testsupport::fileExists(dir.file("LOGFOLD.BAK")));
}

}  // namespace
