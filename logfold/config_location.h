// Where logfold's configuration file lives. In this order: the file LOGFOLD_CFG names, when it
// is set and not empty; else the file beside the program (the program's real path with ".CFG"
// for its extension), when it exists; else, on POSIX systems, the user's
// ${XDG_CONFIG_HOME:-$HOME/.config}/logfold/logfold.CFG (a relative XDG_CONFIG_HOME is
// ignored, as the XDG rules say), which -W and -WD create with its directory. On Windows there is
// no such user file: the file beside the program is used whether it exists or not. With neither
// HOME nor XDG_CONFIG_HOME set and nothing beside the program there is no configuration file at
// all, and a run that needs one says so and fails.
#pragma once

#include <string>
#include <string_view>

enum class ConfigSource {
  environment,    // LOGFOLD_CFG
  besideProgram,  // the program's path with ".CFG"
  userDirectory,  // ${XDG_CONFIG_HOME:-$HOME/.config}/logfold/logfold.CFG
  none,           // no HOME, no XDG_CONFIG_HOME, nothing beside the program
};

// What the choice depends on: the environment's values (empty when unset) and whether the
// file beside the program exists.
struct ConfigEnvironment {
  std::string logfoldCfg;
  std::string xdgConfigHome;
  std::string home;
  std::string besidePath;
  bool besideExists = false;
  bool userDirectories = true;  // false on Windows
};

struct ConfigLocation {
  ConfigSource source = ConfigSource::none;
  std::string path;        // the configuration file; empty for none
  std::string directory;   // userDirectory: the directory -W creates (".../logfold")
  std::string besidePath;  // the file beside the program, looked for first
};

// The choice itself: a pure function of the environment's values.
ConfigLocation chooseConfigLocation(const ConfigEnvironment& environment);

// The environment of this run: LOGFOLD_CFG, XDG_CONFIG_HOME, HOME, and the file beside the
// program (its real path; programPath, argument 0, when that is unknown).
ConfigEnvironment currentConfigEnvironment(const std::string& programPath);

// chooseConfigLocation of this run's environment.
ConfigLocation configLocation(const std::string& programPath);

// The line of --help that says which file this run uses, without its line end:
// "configuration file: PATH" (with where it comes from), or why there is none.
std::string describeConfigLocation(const ConfigLocation& location);

// A few words to add to a failure about the configuration file, saying how to choose another:
// "(set LOGFOLD_CFG or run logfold -W to create it)" for a missing file, say.
std::string configHint(const ConfigLocation& location, bool missing);

// Why there is no configuration file (source none), for the failure line about the file
// beside the program.
std::string noConfigReason();

// Creates the user directory of the configuration file with every missing parent, each with
// mode 0700 (nothing to do for another source, or when it exists). False on a failure, with
// its errno in systemError.
bool createConfigDirectory(const ConfigLocation& location, int& systemError);
