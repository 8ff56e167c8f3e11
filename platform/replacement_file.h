// A new version of a file, written beside it and given its name only once it is complete.
//
// The work file is "<target><suffix>" (with a number appended when that name is taken),
// created fresh so nothing else is ever overwritten. Committing syncs it to the disk when it
// replaces an old file, closes it and renames it over the target in one step, so a run that
// fails leaves the old file as it was, or no file. A target that exists but is not a regular
// file (a device, a pipe) cannot be replaced and is written directly.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

struct ReplacementFile {
  std::string target;
  std::string workPath;  // empty when the target is written directly
  bool targetExisted = false;
  File file;  // where the new content goes
};

// False when neither a work file nor (for a device target) the target itself can be opened.
bool beginReplacement(ReplacementFile& replacement, const std::string& target,
                      std::string_view suffix);
// False on any failure; the work file is then removed and the target left as it was.
bool commitReplacement(ReplacementFile& replacement);
// Closes and removes the work file of a run that failed.
void abandonReplacement(ReplacementFile& replacement);

}  // namespace platform
