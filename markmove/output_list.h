// The output list: standard output, or a file that takes its name only once it is complete.
//
// A named output is guarded before any input is read: locked against other runs of the suite,
// refused when it is no regular file or has other names. Its lines go to a work file beside its
// real location (behind a symbolic link, the link stays), with its permission bits, which is
// synced and given the output's name in one step at the end; so a failed run leaves an old
// output list as it was, or no file, and the output may be the target list itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/safe_rewrite.h"

namespace markmove {

struct OutputList {
  bool toStandardOutput = true;
  std::string path;  // as the command line gives it
  platform::GuardedFile guard;
  platform::Replacement work;
  platform::File standardOutput;
  std::unique_ptr<platform::BufferedWriter> writer;  // its systemError() tells why a write failed
};

void openStandardOutput(OutputList& output);
// Guards the named output (which need not exist yet).
platform::GuardError guardOutputFile(OutputList& output, const std::string& path);
// Creates the work file the lines go to.
platform::GuardError beginOutputFile(OutputList& output);
// Writes one line, its LF as CR LF (text mode); false once any write has failed.
bool writeLine(OutputList& output, std::string_view line);
// Writes out what is buffered; false when this or any earlier write failed.
bool flushOutput(OutputList& output);
// Syncs the work file and gives it the output's name; on failure the old file stays as it was.
platform::GuardError commitOutput(OutputList& output);
// Removes the work file of a run that failed.
void abandonOutput(OutputList& output);

}  // namespace markmove
