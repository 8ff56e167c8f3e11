// Guarding, opening, completing and abandoning the New MES File.
#include "mescopy/output_file.h"

#include "platform/paths.h"

namespace mescopy {

namespace {

using platform::GuardError;

constexpr std::size_t kWriteBuffer = 256 << 10;
// A file written anew takes nearly the whole MES File: fewer, larger writes measured faster.
constexpr std::size_t kReplacementWriteBuffer = 1 << 20;

void attachWriter(OutputFile& output, platform::File& file, std::size_t capacity = kWriteBuffer) {
  output.writer = std::make_unique<platform::BufferedWriter>(file, capacity);
}

// The file name without its directory (after its last "/"; on Windows "\", ":" or "/", never
// the trail byte of a double-byte character): the stem of the work file's name.
std::string fileNameOf(const std::string& path) {
  return std::string(platform::fileNamePart(path));
}

GuardError finishAppended(OutputFile& output) {
  GuardError error = platform::finishAppend(output.append);
  if (error != GuardError::none) {
    output.systemError = output.append.systemError;
    return error;
  }
  error = platform::closeAppend(output.append);
  output.systemError = output.append.systemError;
  return error;
}

}  // namespace

void openStandardOutput(OutputFile& output) {
  output.kind = OutputKind::StandardOutput;
  output.standardOutput = platform::File::borrow(1);
  attachWriter(output, output.standardOutput);
}

GuardError guardOutput(OutputFile& output, Action action, const std::string& path, bool isMesFile) {
  output.kind = action == Action::Copy ? OutputKind::Append : OutputKind::Replace;
  output.path = path;
  platform::GuardOptions options;
  options.use = action == Action::Copy ? platform::GuardUse::Append : platform::GuardUse::Replace;
  options.mayBeMissing = action == Action::Delete;
  options.watchWriters = isMesFile;
  GuardError error = platform::guardFile(output.guard, path, options);
  output.systemError = output.guard.systemError;
  return error;
}

GuardError beginOutput(OutputFile& output) {
  GuardError error = GuardError::none;
  if (output.kind == OutputKind::Append) {
    error = platform::beginAppend(output.append, output.guard);
    output.systemError = output.append.systemError;
    if (error == GuardError::none)
      attachWriter(output, output.append.file);
  } else if (output.kind == OutputKind::Replace) {
    error =
        platform::beginReplacement(output.work, output.guard, fileNameOf(output.guard.realPath));
    output.systemError = output.work.systemError;
    if (error == GuardError::none)
      attachWriter(output, output.work.file, kReplacementWriteBuffer);
  }
  return error;
}

bool flushOutput(OutputFile& output) {
  return output.writer->flush();
}

GuardError finishOutput(OutputFile& output) {
  switch (output.kind) {
    case OutputKind::StandardOutput:
      return GuardError::none;
    case OutputKind::Append:
      return finishAppended(output);
    case OutputKind::Replace: {
      GuardError error = platform::commitReplacement(output.work, output.guard);
      output.systemError = output.work.systemError;
      return error;
    }
  }
  return GuardError::none;
}

GuardError abandonOutput(OutputFile& output) {
  GuardError error = GuardError::none;
  if (output.kind == OutputKind::Append) {
    error = platform::cutBackAppend(output.append);
    if (error != GuardError::none)
      output.systemError = output.append.systemError;
  } else if (output.kind == OutputKind::Replace) {
    platform::abandonReplacement(output.work);
  }
  // A file this run created for the append, and now empty again, goes with the guard.
  platform::releaseGuard(output.guard);
  return error;
}

void dropUnusedOutput(OutputFile& output) {
  if (output.kind != OutputKind::Append)
    return;
  platform::closeAppend(output.append);
  platform::releaseGuard(output.guard);
}

}  // namespace mescopy
