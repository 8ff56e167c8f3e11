// The work file "_LOGFOLD.DAT" beside a log: a log is rewritten into it, and only a complete
// work file, flushed to the disk and closed, takes the log's name, in one rename. Until then
// the log stays as it was.
#pragma once

#include <string>

#include "platform/file.h"

inline constexpr const char* kWorkFileName = "_LOGFOLD.DAT";

struct WorkFile {
  platform::File file;
  std::string path;
};

// "_LOGFOLD.DAT" in directory (the directory part of a log path, "" or ending in "/").
std::string workFilePath(const std::string& directory);

// Deletes an old work file of that name and creates the new one; false when that fails.
bool createWorkFile(WorkFile& work, const std::string& directory);
// The same for a work file of another name (the ".BAK" of the configuration file).
bool createWorkFileAt(WorkFile& work, const std::string& path);

// Syncs and closes the (already flushed) work file and renames it over target; false, with
// the work file removed and target untouched, when any step fails.
bool commitWorkFile(WorkFile& work, const std::string& target);

// The two halves of commitWorkFile, for a caller that must do something in between (append
// to the archive, say): finishWorkFile syncs and closes, replaceWithWorkFile renames over
// target. Each removes the work file when it fails.
bool finishWorkFile(WorkFile& work);
bool replaceWithWorkFile(WorkFile& work, const std::string& target);

// Closes the work file and removes it; the target stays as it was.
void abandonWorkFile(WorkFile& work);
