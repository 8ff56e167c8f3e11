// The output list: standard output, or a file that appears under its name only once it is
// complete. The lines go to a work file beside the target, which is renamed to the target's
// name at the end (synced to disk first when it replaces an old file), so a failed run leaves an
// old output list as it was, or no file. A target that is not a regular file (a device, a pipe) is
// written directly.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/replacement_file.h"

namespace markmove {

struct OutputList {
  bool toStandardOutput = true;
  platform::ReplacementFile replacement;  // the file (or standard output) being written
  std::unique_ptr<platform::BufferedWriter> writer;
};

void openStandardOutput(OutputList& output);
// False when the work file (or a device target) cannot be opened.
bool openOutputFile(OutputList& output, const std::string& path);
// Writes one line, its LF as CR LF (text mode); false once any write has failed.
bool writeLine(OutputList& output, std::string_view line);
// Flushes, syncs, closes and renames; false (with the work file removed) on any failure.
bool finishOutput(OutputList& output);
// Removes the work file of a run that failed.
void abandonOutput(OutputList& output);

}  // namespace markmove
