// The New MES File: standard output, a file appended to (action C) or a file written from
// empty (action D), opened so that a run that fails leaves no half-written output behind.
//
// Appending remembers the file's length and cuts the file back to it when the run fails; a
// file the run created is removed again. Writing from empty goes to a work file beside the
// target, which takes the target's name only once it is complete, so a failed run leaves
// the old file as it was (or no file). A target that is not a regular file (a device, a
// pipe) cannot be replaced and is written directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/replacement_file.h"

namespace mescopy {

enum class OutputKind { StandardOutput, Append, Replace };

struct OutputFile {
  OutputKind kind = OutputKind::StandardOutput;
  std::string target;  // Append: the New MES File's name
  bool targetExisted = false;
  std::int64_t lengthBefore = 0;          // Append: the file's length when it was opened
  platform::File file;                    // StandardOutput and Append
  platform::ReplacementFile replacement;  // Replace
  std::unique_ptr<platform::BufferedWriter> writer;
};

// Standard output as the New MES File.
void openStandardOutput(OutputFile& output);
// Opens `path` for appending; false when it cannot be opened.
bool openForAppending(OutputFile& output, const std::string& path);
// Opens `path` to be written from empty; false when it (or its work file) cannot be made.
bool openForReplacing(OutputFile& output, const std::string& path);

// Completes the output: flushes, closes and gives the work file its name. False when any
// write (now or earlier) failed; the output is then abandoned as below.
bool finishOutput(OutputFile& output);
// Leaves nothing of this run behind: removes a work file or a file this run created, or cuts
// an appended file back to its former length.
void abandonOutput(OutputFile& output);
// Action C with an empty selection: nothing is written, and a file this run created is
// removed again.
void dropUnusedOutput(OutputFile& output);

}  // namespace mescopy
