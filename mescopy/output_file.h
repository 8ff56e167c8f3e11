// The New MES File: standard output, a file appended to (action C) or a file written anew
// (action D), guarded before anything is read so that a run that fails leaves it as it was.
//
// Both kinds of file are locked against other runs of the suite and refused when they are no
// regular file (a device, a FIFO). Appending remembers where the new text starts and cuts the
// file back to it when the run fails; a file the run created is removed again. Writing anew
// goes to a work file beside the file's real location (behind a symbolic link, the link stays),
// with its permission bits, which takes the file's name only once it is complete and synced; a
// file with other names (hard links) is refused. When the New MES File is the MES File itself
// (a log a capture may append to), no other program may have it open for writing, from the
// guard to the commit.
#pragma once

#include <memory>
#include <string>

#include "mescopy/command_line.h"
#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/safe_rewrite.h"

namespace mescopy {

enum class OutputKind { StandardOutput, Append, Replace };

struct OutputFile {
  OutputKind kind = OutputKind::StandardOutput;
  std::string path;  // as the command line gives it
  platform::GuardedFile guard;
  platform::Replacement work;      // Replace
  platform::AppendSession append;  // Append
  platform::File standardOutput;
  std::unique_ptr<platform::BufferedWriter> writer;
  int systemError = 0;  // of the last failure
};

// Standard output as the New MES File.
void openStandardOutput(OutputFile& output);
// Guards `path` as the New MES File of `action`; `isMesFile` when it is the MES File.
platform::GuardError guardOutput(OutputFile& output, Action action, const std::string& path,
                                 bool isMesFile);
// Opens the guarded file for the output: the append (C) or the work file (D).
platform::GuardError beginOutput(OutputFile& output);

// Writes out what is buffered; false when this or any earlier write failed.
bool flushOutput(OutputFile& output);
// Completes the output: syncs the appended text, or syncs the work file and gives it the
// file's name. On failure the file is left as it was (see abandonOutput).
platform::GuardError finishOutput(OutputFile& output);
// Leaves the file as it was: removes the work file, or cuts an appended file back (a file this
// run created is removed). writeFailed when the cut back failed.
platform::GuardError abandonOutput(OutputFile& output);
// Action C with nothing to copy: nothing is written, and a file this run created is removed.
void dropUnusedOutput(OutputFile& output);

}  // namespace mescopy
