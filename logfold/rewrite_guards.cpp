// Guarding the log, the archive and the configuration file, and reporting refusals.
#include "logfold/rewrite_guards.h"

#include <cerrno>
#include <cstring>

#include "logfold/messages.h"
#include "platform/failure_report.h"
#include "platform/system.h"

namespace {

// Guards the log and the archive before a run changes them, and words the refusals and failures
// for standard error. The log is guarded first, because the archive is then compared with that
// guard; the same guard later tells whether the log has changed. Each guarding or checking
// function returns true when the run may go on, and reports the reason itself before it returns
// false.
constexpr std::string_view kProgramName = "logfold";
constexpr std::string_view kArchiveIsTheLog = "is the log itself; the archive must be another file";

// The refusals for which the run flow has its own text: the log cannot be opened.
bool logCannotBeOpened(platform::GuardError error) {
  // For these three, guardLog adds "non file err" on standard output after the detailed report;
  // other refusals get the detailed report alone.
  return error == platform::GuardError::missing || error == platform::GuardError::cannotOpen ||
         error == platform::GuardError::notRegular;
}

}  // namespace

void reportGuardFailure(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError(kProgramName, error, path, systemError);
}

// The line reads "logfold: <path>: <reason>" and is built whole, so that it goes out in a single
// write.
void reportFileProblem(const std::string& path, std::string_view reason) {
  std::string line(kProgramName);
  line += ": ";
  line += path;
  line += ": ";
  line += reason;
  line += kLineEnd;
  platform::writeStandardError(line);
}

void reportWorkFileFailure(const std::string& target, int systemError) {
  std::string reason = "the work file to replace it cannot be created";
  // A systemError of 0 means that no system reason is known, so the sentence goes on without one.
  if (systemError != 0)
    reason += std::string(": ") + std::strerror(systemError);
  reason += "; the file is as it was";
  reportFileProblem(target, reason);
}

void reportCutBackFailure(const std::string& archivePath, int systemError) {
  std::string reason = "the text appended by this run could not be taken off again";
  if (systemError != 0)
    reason += std::string(": ") + std::strerror(systemError);
  reason += "; the moved messages are in the log and in the archive";
  reportFileProblem(archivePath, reason);
}

// A missing log is reported with ENOENT itself, whatever log.systemError holds; cannotOpen needs a
// nonzero systemError to be put in the system's words, and otherwise falls to the general guard
// report.
bool guardLog(platform::GuardedFile& log, const std::string& path) {
  platform::GuardOptions options;
  options.use = platform::GuardUse::Replace;
  options.watchWriters = true;
  platform::GuardError error = platform::guardFile(log, path, options);
  if (error == platform::GuardError::none)
    return true;
  // A log that cannot be opened is said in the system's words, as for a summary run.
  if (error == platform::GuardError::missing)
    platform::reportSystemFailure(kProgramName, path, ENOENT);
  else if (error == platform::GuardError::cannotOpen && log.systemError != 0)
    platform::reportSystemFailure(kProgramName, path, log.systemError);
  else
    reportGuardFailure(error, path, log.systemError);
  if (logCannotBeOpened(error))
    reportError(kNoFileError);
  return false;
}

bool refuseArchiveThatIsTheLog(const std::string& archivePath, const platform::GuardedFile& log) {
  // True means that the archive is another file and the run may go on.
  if (!platform::namesGuardedFile(archivePath, log))
    return true;
  reportFileProblem(archivePath, kArchiveIsTheLog);
  return false;
}

bool guardArchive(platform::GuardedFile& archive, const std::string& path,
                  const platform::GuardedFile& log) {
  // Tested by name first, so that a path already known to be the log is refused before guardFile
  // is called on it.
  if (!refuseArchiveThatIsTheLog(path, log))
    return false;
  platform::GuardOptions options;
  options.use = platform::GuardUse::Append;
  platform::GuardError error = platform::guardFile(archive, path, options);
  if (error != platform::GuardError::none) {
    reportGuardFailure(error, path, archive.systemError);
    return false;
  }
  // The name may have been pointed at the log since the first test.
  if (platform::sameFile(archive, log)) {
    // guardFile has succeeded by now, so the guard must be given back before the refusal.
    platform::releaseGuard(archive);
    reportFileProblem(path, kArchiveIsTheLog);
    return false;
  }
  return true;
}

bool checkLogUnchanged(platform::GuardedFile& log) {
  platform::GuardError error = platform::checkUnchanged(log);
  if (error == platform::GuardError::none)
    return true;
  reportGuardFailure(error, log.path, log.systemError);
  return false;
}
