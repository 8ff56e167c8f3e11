// Opening, completing and abandoning the New MES File.
#include "mescopy/output_file.h"

#include "platform/filesystem.h"

namespace mescopy {

namespace {

constexpr std::size_t kWriteBuffer = 256 << 10;

void attachWriter(OutputFile& output, platform::File& file) {
  output.writer = std::make_unique<platform::BufferedWriter>(file, kWriteBuffer);
}

// Cuts an appended file back to the length it had before this run.
void restoreLength(OutputFile& output) {
  if (!output.file.isOpen()) {
    if (!platform::isRegularFile(output.target) ||
        !output.file.open(output.target, platform::OpenMode::ReadWriteCreate))
      return;
  }
  output.file.truncate(output.lengthBefore);
  output.file.close();
}

}  // namespace

void openStandardOutput(OutputFile& output) {
  output.kind = OutputKind::StandardOutput;
  output.file = platform::File::borrow(1);
  attachWriter(output, output.file);
}

bool openForAppending(OutputFile& output, const std::string& path) {
  output.kind = OutputKind::Append;
  output.target = path;
  output.targetExisted = platform::pathExists(path);
  if (!output.file.open(path, platform::OpenMode::Append))
    return false;
  if (output.targetExisted && platform::isRegularFile(path))
    output.lengthBefore = output.file.size();
  else if (output.targetExisted)
    output.lengthBefore = -1;  // a device or a pipe: nothing to cut back
  attachWriter(output, output.file);
  return true;
}

bool openForReplacing(OutputFile& output, const std::string& path) {
  output.kind = OutputKind::Replace;
  if (!platform::beginReplacement(output.replacement, path, ".mescopy~"))
    return false;
  attachWriter(output, output.replacement.file);
  return true;
}

bool finishOutput(OutputFile& output) {
  bool written = output.writer->flush();
  switch (output.kind) {
    case OutputKind::StandardOutput:
      break;
    case OutputKind::Append:
      written = output.file.close() && written;
      break;
    case OutputKind::Replace:
      if (written)
        return platform::commitReplacement(output.replacement);
      break;
  }
  if (!written)
    abandonOutput(output);
  return written;
}

void abandonOutput(OutputFile& output) {
  switch (output.kind) {
    case OutputKind::StandardOutput:
      break;
    case OutputKind::Append:
      if (!output.targetExisted) {
        output.file.close();
        platform::removeFile(output.target);
      } else if (output.lengthBefore >= 0) {
        restoreLength(output);
      }
      break;
    case OutputKind::Replace:
      platform::abandonReplacement(output.replacement);
      break;
  }
  output.file.close();
}

void dropUnusedOutput(OutputFile& output) {
  if (output.kind == OutputKind::Append && !output.targetExisted) {
    output.file.close();
    platform::removeFile(output.target);
  }
}

}  // namespace mescopy
