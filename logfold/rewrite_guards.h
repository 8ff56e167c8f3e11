// How logfold holds the files it changes: the log it rewrites or deletes (aging and -S), the
// archive it appends to, and the configuration file -W replaces. Each is guarded through the
// platform's safe-rewrite facility, which locks it, refuses what is not a regular file and, for
// a log, a capture still writing it; every refusal names the file and the reason on standard
// error, and the run ends with status 255.
#pragma once

#include <string>
#include <string_view>

#include "platform/safe_rewrite.h"

// The name every work file of a log starts with; the facility adds a part unique to the run.
inline constexpr std::string_view kWorkFileStem = "_LOGFOLD.DAT";

// Writes "logfold: <path>: <reason>" on standard error.
void reportGuardFailure(platform::GuardError error, const std::string& path, int systemError = 0);
// The same for a reason of logfold's own (the archive is the log, say).
void reportFileProblem(const std::string& path, std::string_view reason);
// The work file that was to replace target could not be created.
void reportWorkFileFailure(const std::string& target, int systemError);
// The text appended to the archive could not be taken off again after a failure.
void reportCutBackFailure(const std::string& archivePath, int systemError);

// Guards a log that the run will rewrite or delete, until the run ends. False after reporting:
// "non file err" as well when the log is missing, unreadable or no regular file.
bool guardLog(platform::GuardedFile& log, const std::string& path);

// Refuses an archive that is the log itself (through links and spellings too), before anything
// is written: false after reporting.
bool refuseArchiveThatIsTheLog(const std::string& archivePath, const platform::GuardedFile& log);

// Guards the archive for appending (created when missing). False after reporting the reason
// (a busy archive, one that is no regular file or is the log).
bool guardArchive(platform::GuardedFile& archive, const std::string& path,
                  const platform::GuardedFile& log);

// Checks that the log is still what the run read and that no capture writes it: false after
// reporting.
bool checkLogUnchanged(platform::GuardedFile& log);
