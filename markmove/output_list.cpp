// Writing the output list.
#include "markmove/output_list.h"

#include "platform/filesystem.h"

namespace markmove {

namespace {

// A fresh work file beside the target: "<target>.markmove~", with a number when a file of
// that name is already there.
bool createWorkFile(OutputList& output) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = output.target + ".markmove~";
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

}  // namespace

void openStandardOutput(OutputList& output) {
  output.toStandardOutput = true;
  output.file = platform::File::borrow(1);
  output.writer = std::make_unique<platform::BufferedWriter>(output.file);
}

bool openOutputFile(OutputList& output, const std::string& path) {
  output.toStandardOutput = false;
  output.target = path;
  output.targetExisted = platform::pathExists(path);
  output.direct = output.targetExisted && !platform::isRegularFile(path);
  bool opened = output.direct ? output.file.open(path, platform::OpenMode::CreateTruncate)
                              : createWorkFile(output);
  if (!opened)
    return false;
  output.writer = std::make_unique<platform::BufferedWriter>(output.file);
  return true;
}

bool writeLine(OutputList& output, std::string_view line) {
  // A line holds one LF at most, at its end.
  if (!line.empty() && line.back() == '\n') {
    output.writer->put(line.substr(0, line.size() - 1));
    return output.writer->put(std::string_view("\r\n"));
  }
  return output.writer->put(line);
}

bool finishOutput(OutputList& output) {
  bool written = output.writer->flush();
  if (output.toStandardOutput)
    return written;
  if (output.direct)
    return output.file.close() && written;
  // An old list is only replaced by one that is already on the disk.
  written = written && (!output.targetExisted || output.file.sync()) && output.file.close();
  written =
      written && (output.targetExisted ? platform::replaceFile(output.workPath, output.target)
                                       : platform::renameFile(output.workPath, output.target));
  if (!written)
    abandonOutput(output);
  return written;
}

void abandonOutput(OutputList& output) {
  output.file.close();
  if (!output.toStandardOutput && !output.direct)
    platform::removeFile(output.workPath);
}

}  // namespace markmove
