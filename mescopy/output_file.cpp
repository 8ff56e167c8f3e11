// Opening, completing and abandoning the New MES File.
#include "mescopy/output_file.h"

#include "platform/filesystem.h"

namespace mescopy {

namespace {

constexpr std::size_t kWriteBuffer = 256 << 10;

void attachWriter(OutputFile& output) {
  output.writer = std::make_unique<platform::BufferedWriter>(output.file, kWriteBuffer);
}

// A fresh work file beside the target: "<target>.mescopy~", or with a number when a file of
// that name is already there.
bool createWorkFile(OutputFile& output) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = output.target + ".mescopy~";
    if (attempt > 0)
      candidate += std::to_string(attempt);
    if (platform::pathExists(candidate))
      continue;
    if (output.file.open(candidate, platform::OpenMode::CreateNew)) {
      output.workPath = candidate;
      return true;
    }
  }
  return false;
}

bool giveWorkFileItsName(OutputFile& output) {
  // An old file is only replaced by one that is already on the disk.
  if (output.targetExisted && !output.file.sync())
    return false;
  if (!output.file.close())
    return false;
  if (output.targetExisted)
    return platform::replaceFile(output.workPath, output.target);
  return platform::renameFile(output.workPath, output.target);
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
  attachWriter(output);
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
  attachWriter(output);
  return true;
}

bool openForReplacing(OutputFile& output, const std::string& path) {
  output.target = path;
  output.targetExisted = platform::pathExists(path);
  if (output.targetExisted && !platform::isRegularFile(path)) {
    output.kind = OutputKind::Direct;
    if (!output.file.open(path, platform::OpenMode::CreateTruncate))
      return false;
  } else {
    output.kind = OutputKind::Replace;
    if (!createWorkFile(output))
      return false;
  }
  attachWriter(output);
  return true;
}

bool finishOutput(OutputFile& output) {
  bool written = output.writer->flush();
  switch (output.kind) {
    case OutputKind::StandardOutput:
      break;
    case OutputKind::Append:
    case OutputKind::Direct:
      written = output.file.close() && written;
      break;
    case OutputKind::Replace:
      written = written && giveWorkFileItsName(output);
      break;
  }
  if (!written)
    abandonOutput(output);
  return written;
}

void abandonOutput(OutputFile& output) {
  switch (output.kind) {
    case OutputKind::StandardOutput:
    case OutputKind::Direct:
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
      output.file.close();
      platform::removeFile(output.workPath);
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
