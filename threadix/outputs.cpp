// Guarding, beginning and committing the thread list and the data file.
#include "threadix/outputs.h"

#include <cerrno>
#include <string>

#include "platform/paths.h"
#include "threadix/messages.h"

namespace threadix {

namespace {

using platform::GuardError;

// The file name without its directory: the stem of the work file's name.
std::string fileNameOf(const std::string& path) {
  std::size_t separator = platform::lastSystemSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool guardOne(platform::GuardedFile& guard, const std::string& path) {
  platform::GuardOptions options;
  options.use = platform::GuardUse::Replace;
  options.mayBeMissing = true;
  GuardError error = platform::guardFile(guard, path, options);
  if (error != GuardError::none) {
    reportFile(error, path, guard.systemError);
    return false;
  }
  return true;
}

// The outputs are replaced: one that names the header list would destroy it.
bool namesHeaderList(const CommandLine& line, const platform::GuardedFile& guard) {
  if (platform::namesGuardedFile(line.headerList, guard)) {
    report(Message::OutputIsHeaderList);
    return true;
  }
  return false;
}

// Two outputs in one file: the data file would take the thread list's place. An existing file
// is held by the first guard (a second guard would wait for that lock); a missing one is
// compared by the path it will be created under.
bool dataFileIsThreadList(const CommandLine& line, const Outputs& outputs) {
  return platform::namesGuardedFile(line.dataFile, outputs.threadGuard) ||
         (!outputs.threadGuard.exists && line.dataFile == line.threadList);
}

bool bothMissingAtOnePath(const Outputs& outputs) {
  return !outputs.threadGuard.exists && !outputs.dataGuard.exists &&
         outputs.threadGuard.realPath == outputs.dataGuard.realPath;
}

bool beginOne(platform::Replacement& work, platform::GuardedFile& guard, const std::string& path) {
  GuardError error = platform::beginReplacement(work, guard, fileNameOf(guard.realPath));
  if (error != GuardError::none) {
    reportFile(error, path, work.systemError);
    return false;
  }
  return true;
}

bool syncOne(platform::Replacement& work, const std::string& path) {
  if (!work.file.sync()) {
    reportFile(GuardError::writeFailed, path, errno);
    return false;
  }
  return true;
}

}  // namespace

bool guardOutputs(const CommandLine& line, Outputs& outputs) {
  if (!guardOne(outputs.threadGuard, line.threadList) || namesHeaderList(line, outputs.threadGuard))
    return false;
  if (dataFileIsThreadList(line, outputs)) {
    report(Message::OutputsAreOneFile);
    return false;
  }
  if (!guardOne(outputs.dataGuard, line.dataFile) || namesHeaderList(line, outputs.dataGuard))
    return false;
  if (bothMissingAtOnePath(outputs)) {
    report(Message::OutputsAreOneFile);
    return false;
  }
  return true;
}

bool beginOutputs(const CommandLine& line, Outputs& outputs) {
  return beginOne(outputs.threadWork, outputs.threadGuard, line.threadList) &&
         beginOne(outputs.dataWork, outputs.dataGuard, line.dataFile);
}

bool commitOutputs(const CommandLine& line, Outputs& outputs) {
  // Synced both before either takes its name, so that a full disk is found while both old
  // files still stand.
  if (!syncOne(outputs.threadWork, line.threadList) || !syncOne(outputs.dataWork, line.dataFile))
    return false;
  GuardError error = platform::commitReplacement(outputs.dataWork, outputs.dataGuard);
  if (error != GuardError::none) {
    reportFile(error, line.dataFile, outputs.dataWork.systemError);
    return false;
  }
  // The data file goes first: should the thread list fail now, it keeps the user's marks.
  error = platform::commitReplacement(outputs.threadWork, outputs.threadGuard);
  if (error != GuardError::none) {
    reportFile(error, line.threadList, outputs.threadWork.systemError);
    report(Message::DataFileAlreadyNew, line.dataFile);
    return false;
  }
  return true;
}

}  // namespace threadix
