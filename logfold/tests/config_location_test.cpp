// Where the configuration file is looked for: LOGFOLD_CFG, else the file beside the program when
// it exists, else ${XDG_CONFIG_HOME:-$HOME/.config}/logfold/logfold.CFG (created by -W with its
// directory); with none of them, a clear failure. The choice itself, then the built program
// copied into a temporary directory so that a file can be placed beside it. Every run here sets
// HOME and XDG_CONFIG_HOME to temporary directories (or unsets them): no test touches the
// user's own configuration.
#include "logfold/config_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/program_runner.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kNotSet = "\x96\xa2\x90\xdd\x92\xe8";  // 未設定

TEST(LogfoldConfigLocation, LookupOrder) {
  struct Case {
    std::string name;
    ConfigEnvironment environment;
    ConfigSource source;
    std::string path;
  };
  auto env = [](std::string cfg, std::string xdg, std::string home, bool beside,
                bool userDirectories = true) {
    return ConfigEnvironment{cfg, xdg, home, "/opt/bin/logfold.CFG", beside, userDirectories};
  };
  const Case cases[] = {
      {"LOGFOLD_CFG first", env("/x/L.CFG", "/xdg", "/home/u", true), ConfigSource::environment,
       "/x/L.CFG"},
      {"LOGFOLD_CFG, nothing else", env("rel.CFG", "", "", false), ConfigSource::environment,
       "rel.CFG"},
      {"beside the program", env("", "/xdg", "/home/u", true), ConfigSource::besideProgram,
       "/opt/bin/logfold.CFG"},
      {"XDG_CONFIG_HOME", env("", "/xdg", "/home/u", false), ConfigSource::userDirectory,
       "/xdg/logfold/logfold.CFG"},
      {"XDG_CONFIG_HOME with a slash", env("", "/xdg/", "", false), ConfigSource::userDirectory,
       "/xdg/logfold/logfold.CFG"},
      {"HOME only", env("", "", "/home/u", false), ConfigSource::userDirectory,
       "/home/u/.config/logfold/logfold.CFG"},
      {"HOME with a slash", env("", "", "/home/u/", false), ConfigSource::userDirectory,
       "/home/u/.config/logfold/logfold.CFG"},
      {"a relative XDG_CONFIG_HOME is ignored", env("", "xdg", "/home/u", false),
       ConfigSource::userDirectory, "/home/u/.config/logfold/logfold.CFG"},
      {"nothing", env("", "", "", false), ConfigSource::none, ""},
      {"only a relative XDG_CONFIG_HOME", env("", "xdg", "", false), ConfigSource::none, ""},
      {"Windows: beside the program, also when missing", env("", "/xdg", "/home/u", false, false),
       ConfigSource::besideProgram, "/opt/bin/logfold.CFG"},
      {"Windows: LOGFOLD_CFG first", env("C:\\L.CFG", "", "", true, false),
       ConfigSource::environment, "C:\\L.CFG"},
  };
  for (const Case& c : cases) {
    ConfigLocation location = chooseConfigLocation(c.environment);
    EXPECT_EQ(location.source, c.source) << c.name;
    EXPECT_EQ(location.path, c.path) << c.name;
    EXPECT_EQ(location.besidePath, "/opt/bin/logfold.CFG") << c.name;
    if (c.source == ConfigSource::userDirectory) {
      EXPECT_EQ(location.directory + "/logfold.CFG", c.path) << c.name;
    }
  }
}

// A copy of the built program in its own directory, with HOME and XDG_CONFIG_HOME in the
// temporary directory too.
struct Installation {
  TempDir dir;
  std::string program = dir.file("bin/logfold");
  std::string beside = dir.file("bin/logfold.CFG");
  std::string home = dir.file("home");
  std::string xdg = dir.file("xdg");
  std::string log = dir.file("FORUM/MES01.LOG");
  Installation() {
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(dir.file("FORUM"));
    std::filesystem::copy_file(testsupport::programPath("logfold"), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    writeFile(log, "  123 ABC01234  95/01/02 x\r\nbody\r\n  124 ABC01234  95/01/03 y\r\n");
  }
  testsupport::RunResult run(const std::vector<std::string>& args, const std::string& cfg,
                             bool withHome, bool withXdg) const {
    testsupport::RunOptions options;
    if (cfg.empty())
      options.unsetEnvironment.push_back("LOGFOLD_CFG");
    else
      options.environment.push_back({"LOGFOLD_CFG", cfg});
    if (withHome)
      options.environment.push_back({"HOME", home});
    else
      options.unsetEnvironment.push_back("HOME");
    if (withXdg)
      options.environment.push_back({"XDG_CONFIG_HOME", xdg});
    else
      options.unsetEnvironment.push_back("XDG_CONFIG_HOME");
    return testsupport::runProgram(program, args, options);
  }
  // The last line of --help.
  std::string helpLine(const std::string& cfg, bool withHome, bool withXdg) const {
    std::string help = run({"--help"}, cfg, withHome, withXdg).out;
    std::size_t start = help.rfind("\r\n", help.size() - 3);
    return help.substr(start + 2);
  }
};

// Each place in turn: the file that -R reads is the one --help names, and the others are left
// alone.
TEST(LogfoldConfigLocation, ProgramUsesTheFirstPlaceThatApplies) {
  Installation at;
  const std::string named = at.dir.file("named.CFG");
  const std::string xdgFile = at.xdg + "/logfold/logfold.CFG";
  const std::string homeFile = at.home + "/.config/logfold/logfold.CFG";
  std::filesystem::create_directories(at.xdg + "/logfold");
  std::filesystem::create_directories(at.home + "/.config/logfold");
  writeFile(named, "FORUM\\MES01=T1\r\n");
  writeFile(at.beside, "FORUM\\MES01=T2\r\n");
  writeFile(xdgFile, "FORUM\\MES01=T3\r\n");
  writeFile(homeFile, "FORUM\\MES01=T4\r\n");
  struct Case {
    std::string name;
    std::string cfg;
    bool besideFile;
    bool withHome;
    bool withXdg;
    std::string value;
    std::string help;
  };
  const Case cases[] = {
      {"LOGFOLD_CFG", named, true, true, true, "T1\r\n",
       "configuration file: " + named + " (LOGFOLD_CFG)\r\n"},
      {"beside the program", "", true, true, true, "T2\r\n",
       "configuration file: " + at.beside + " (beside the program)\r\n"},
      {"XDG_CONFIG_HOME", "", false, true, true, "T3\r\n",
       "configuration file: " + xdgFile + " (none beside the program at " + at.beside + ")\r\n"},
      {"HOME", "", false, true, false, "T4\r\n",
       "configuration file: " + homeFile + " (none beside the program at " + at.beside + ")\r\n"},
      {"LOGFOLD_CFG without the others", named, false, false, false, "T1\r\n",
       "configuration file: " + named + " (LOGFOLD_CFG)\r\n"},
  };
  for (const Case& c : cases) {
    if (c.besideFile)
      writeFile(at.beside, "FORUM\\MES01=T2\r\n");
    else
      std::filesystem::remove(at.beside);
    auto printed = at.run({at.log, "-R"}, c.cfg, c.withHome, c.withXdg);
    EXPECT_EQ(printed.out, c.value) << c.name;
    EXPECT_EQ(printed.err, "") << c.name;
    EXPECT_EQ(printed.status, 0) << c.name;
    EXPECT_EQ(at.helpLine(c.cfg, c.withHome, c.withXdg), c.help) << c.name;
  }
  EXPECT_EQ(readFile(named), "FORUM\\MES01=T1\r\n");
  EXPECT_EQ(readFile(xdgFile), "FORUM\\MES01=T3\r\n");
  EXPECT_EQ(readFile(homeFile), "FORUM\\MES01=T4\r\n");
}

// Nothing beside the program: -W creates the user's directory (mode 0700) and the file, -R and
// an aging run read it; nothing is created beside the program.
TEST(LogfoldConfigLocation, WriteCreatesTheUserDirectory) {
  struct Case {
    std::string name;
    bool withXdg;
    std::string directory;
  };
  for (const Case& c : {Case{"XDG_CONFIG_HOME", true, "xdg/logfold"},
                        Case{"HOME", false, "home/.config/logfold"}}) {
    Installation at;
    const std::string directory = at.dir.file(c.directory);
    auto written = at.run({at.log, "-W", "C1", "T99999"}, "", true, c.withXdg);
    EXPECT_EQ(written.status, 0) << c.name << written.err;
    EXPECT_EQ(written.out, "") << c.name;
    EXPECT_EQ(readFile(directory + "/logfold.CFG"), "FORUM\\MES01=C1,T99999\r\n") << c.name;
    EXPECT_EQ(checks::modeOf(directory), 0700u) << c.name;
    if (!c.withXdg) {
      EXPECT_EQ(checks::modeOf(at.home + "/.config"), 0700u) << c.name;
    }
    EXPECT_TRUE(checks::workFilesIn(directory).empty()) << c.name;
    EXPECT_FALSE(fileExists(at.beside)) << c.name;
    EXPECT_EQ(at.run({at.log, "-R"}, "", true, c.withXdg).out, "C1,T99999\r\n") << c.name;
    auto aged = at.run({at.log, at.dir.file("FORUM/MES01.ALL")}, "", true, c.withXdg);
    EXPECT_EQ(aged.status, 0) << c.name << aged.err;
    EXPECT_EQ(readFile(at.dir.file("FORUM/MES01.ALL")), "  123 ABC01234  95/01/02 x\r\nbody\r\n")
        << c.name;
    // A second -W replaces the entry in the existing directory.
    auto again = at.run({at.dir.file("FORUM/MES02.LOG"), "-W", "S5"}, "", true, c.withXdg);
    EXPECT_EQ(again.status, 0) << c.name;
    EXPECT_EQ(readFile(directory + "/logfold.CFG"), "FORUM\\MES01=C1,T99999\r\nFORUM\\MES02=S5\r\n")
        << c.name;
  }
}

// The user file not there yet: an aging run and -R name it and say how to create it.
TEST(LogfoldConfigLocation, MissingUserFileIsNamed) {
  Installation at;
  const std::string file = at.home + "/.config/logfold/logfold.CFG";
  const std::string line =
      "logfold: " + file +
      ": No such file or directory (set LOGFOLD_CFG or run logfold -W to create it)\r\n";
  auto aged = at.run({at.log, at.dir.file("FORUM/MES01.ALL")}, "", true, false);
  EXPECT_EQ(aged.out, "non .CFGfile err\r\n");
  EXPECT_EQ(aged.err, line);
  EXPECT_EQ(aged.status, 255);
  auto printed = at.run({at.log, "-R"}, "", true, false);
  EXPECT_EQ(printed.out, kNotSet + "\r\n");
  EXPECT_EQ(printed.err, line);
  EXPECT_EQ(printed.status, 255);
  EXPECT_FALSE(fileExists(at.home + "/.config"));
}

// Neither HOME nor XDG_CONFIG_HOME, nothing beside the program: each run that needs the file
// says so and fails, and --help says there is none.
TEST(LogfoldConfigLocation, NoPlaceAtAll) {
  Installation at;
  const std::string line = "logfold: " + at.beside +
                           ": no such file beside the program, and neither HOME nor "
                           "XDG_CONFIG_HOME is set for the user's configuration file (set "
                           "LOGFOLD_CFG to name one)\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{at.log, at.dir.file("FORUM/MES01.ALL")}, "non .CFGfile err\r\n"},
      {{at.log, "-W", "S1"}, ".CFGopenfile err\r\n"},
      {{at.log, "-WD", "S1"}, ".CFGopenfile err\r\n"},
      {{at.log, "-R"}, kNotSet + "\r\n"},
      {{at.log, "-RD"}, kNotSet + "\r\n"},
  };
  for (const Case& c : cases) {
    auto result = at.run(c.args, "", false, false);
    EXPECT_EQ(result.out, c.out) << c.args[1];
    EXPECT_EQ(result.err, line) << c.args[1];
    EXPECT_EQ(result.status, 255) << c.args[1];
  }
  EXPECT_EQ(at.helpLine("", false, false),
            "configuration file: none: no " + at.beside +
                ", and LOGFOLD_CFG, XDG_CONFIG_HOME and HOME are unset\r\n");
  EXPECT_EQ(checks::namesIn(at.dir.file("bin")), (std::vector<std::string>{"logfold"}));
  EXPECT_TRUE(checks::namesIn(at.home).empty());
  // An empty LOGFOLD_CFG counts as unset.
  testsupport::RunOptions options;
  options.environment = {{"LOGFOLD_CFG", ""}};
  options.unsetEnvironment = {"HOME", "XDG_CONFIG_HOME"};
  auto empty = testsupport::runProgram(at.program, {at.log, "-R"}, options);
  EXPECT_EQ(empty.err, line);
}

// The file beside the program is found at the program's real path, not beside a link to it, and
// -W replaces it there.
TEST(LogfoldConfigLocation, FileBesideTheRealProgram) {
  Installation at;
  std::filesystem::create_directory(at.dir.file("links"));
  std::filesystem::create_symlink(at.program, at.dir.file("links/lf"));
  writeFile(at.beside, "");
  testsupport::RunOptions options;
  options.unsetEnvironment = {"LOGFOLD_CFG", "XDG_CONFIG_HOME"};
  options.environment = {{"HOME", at.home}};
  auto written = testsupport::runProgram(at.dir.file("links/lf"), {at.log, "-W", "S1"}, options);
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(readFile(at.beside), "FORUM\\MES01=S1\r\n");
  EXPECT_FALSE(fileExists(at.dir.file("links/lf.CFG")));
  EXPECT_TRUE(checks::namesIn(at.home).empty());
  auto printed = testsupport::runProgram(at.program, {at.log, "-R"}, options);
  EXPECT_EQ(printed.out, "S1\r\n");
}

// A user directory that cannot be made (a file stands where it would be): the directory is named
// with the reason, and nothing is written.
TEST(LogfoldConfigLocation, UserDirectoryThatCannotBeMade) {
  Installation at;
  writeFile(at.home + "/.config", "not a directory");
  auto written = at.run({at.log, "-W", "S1"}, "", true, false);
  EXPECT_EQ(written.out, ".CFGopenfile err\r\n");
  EXPECT_EQ(written.status, 255);
  EXPECT_EQ(written.err, "logfold: " + at.home +
                             "/.config/logfold: cannot be created: Not a directory (set "
                             "LOGFOLD_CFG to use another file)\r\n");
  EXPECT_EQ(readFile(at.home + "/.config"), "not a directory");
}

}  // namespace
