// Choosing the configuration file, and creating the user's directory for it.
#include "logfold/config_location.h"

#include <cerrno>

#include "logfold/log_paths.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/system.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

constexpr std::string_view kUserFileName = "logfold.CFG";

// The base directory without the separators it ends with ("/" stays "").
std::string withoutTrailingSeparators(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// The user's configuration directory: XDG_CONFIG_HOME when it is an absolute path (a relative
// one is to be ignored), else HOME/.config; empty when neither can be used.
std::string userConfigBase(const ConfigEnvironment& environment) {
  if (environment.xdgConfigHome.starts_with('/'))
    return withoutTrailingSeparators(environment.xdgConfigHome);
  if (!environment.home.empty())
    return withoutTrailingSeparators(environment.home) + "/.config";
  return {};
}

}  // namespace

ConfigLocation chooseConfigLocation(const ConfigEnvironment& environment) {
  ConfigLocation location;
  location.besidePath = environment.besidePath;
  if (!environment.logfoldCfg.empty()) {
    location.source = ConfigSource::environment;
    location.path = environment.logfoldCfg;
    return location;
  }
  if (environment.besideExists || !environment.userDirectories) {
    location.source = ConfigSource::besideProgram;
    location.path = environment.besidePath;
    return location;
  }
  const std::string base = userConfigBase(environment);
  if (base.empty())
    return location;
  location.source = ConfigSource::userDirectory;
  location.directory = base + "/logfold";
  location.path = location.directory + "/" + std::string(kUserFileName);
  return location;
}

ConfigEnvironment currentConfigEnvironment(const std::string& programPath) {
  ConfigEnvironment environment;
  environment.logfoldCfg = platform::environmentValue("LOGFOLD_CFG");
  environment.xdgConfigHome = platform::environmentValue("XDG_CONFIG_HOME");
  environment.home = platform::environmentValue("HOME");
  std::string program = platform::ownExecutablePath();
  if (program.empty())
    program = programPath;
  environment.besidePath = makeFileName(program, ".CFG");
  environment.besideExists = platform::pathExists(environment.besidePath);
  environment.userDirectories = !platform::kWindowsPaths;
  return environment;
}

ConfigLocation configLocation(const std::string& programPath) {
  return chooseConfigLocation(currentConfigEnvironment(programPath));
}

std::string describeConfigLocation(const ConfigLocation& location) {
  switch (location.source) {
    case ConfigSource::environment:
      return "configuration file: " + location.path + " (LOGFOLD_CFG)";
    case ConfigSource::besideProgram:
      return "configuration file: " + location.path + " (beside the program)";
    case ConfigSource::userDirectory:
      return "configuration file: " + location.path + " (none beside the program at " +
             location.besidePath + ")";
    case ConfigSource::none:
      break;
  }
  return "configuration file: none: no " + location.besidePath +
         ", and LOGFOLD_CFG, XDG_CONFIG_HOME and HOME are unset";
}

std::string configHint(const ConfigLocation& location, bool missing) {
  if (location.source == ConfigSource::environment)
    return missing ? "(named by LOGFOLD_CFG; run logfold -W to create it)"
                   : "(named by LOGFOLD_CFG)";
  return missing ? "(set LOGFOLD_CFG or run logfold -W to create it)"
                 : "(set LOGFOLD_CFG to use another file)";
}

std::string noConfigReason() {
  return "no such file beside the program, and neither HOME nor XDG_CONFIG_HOME is set for the "
         "user's configuration file (set LOGFOLD_CFG to name one)";
}

#if defined(_WIN32)

bool createConfigDirectory(const ConfigLocation& location, int& systemError) {
  // No user directory is ever chosen on Windows.
  if (location.source != ConfigSource::userDirectory)
    return true;
  systemError = ENOSYS;
  return false;
}

#else

namespace {

// Creates one directory with mode 0700; an existing directory is fine. False on a failure, with
// its errno in systemError.
bool makePrivateDirectory(const std::string& path, int& systemError) {
  if (::mkdir(path.c_str(), 0700) == 0)
    return true;
  systemError = errno;
  if (systemError != EEXIST)
    return false;
  if (platform::isDirectory(path))
    return true;
  systemError = ENOTDIR;  // a file stands in the way
  return false;
}

}  // namespace

bool createConfigDirectory(const ConfigLocation& location, int& systemError) {
  if (location.source != ConfigSource::userDirectory || platform::isDirectory(location.directory))
    return true;
  // Every missing component from the root down, so that $HOME/.config is created too.
  const std::string& directory = location.directory;
  for (std::size_t at = directory.find('/', 1); at != std::string::npos;
       at = directory.find('/', at + 1)) {
    std::string parent = directory.substr(0, at);
    if (!platform::isDirectory(parent) && !makePrivateDirectory(parent, systemError))
      return false;
  }
  return makePrivateDirectory(directory, systemError);
}

#endif
