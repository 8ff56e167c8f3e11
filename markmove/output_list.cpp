// Writing the output list.
#include "markmove/output_list.h"

#include "platform/paths.h"

namespace markmove {

namespace {

// The file name without its directory (after its last "/"; on Windows "\", ":" or "/", never
// the trail byte of a double-byte character): the stem of the work file's name.
std::string fileNameOf(const std::string& path) {
  return std::string(platform::fileNamePart(path));
}

}  // namespace

void openStandardOutput(OutputList& output) {
  output.toStandardOutput = true;
  output.standardOutput = platform::File::borrow(1);
  output.writer = std::make_unique<platform::BufferedWriter>(output.standardOutput);
}

platform::GuardError guardOutputFile(OutputList& output, const std::string& path) {
  output.toStandardOutput = false;
  output.path = path;
  platform::GuardOptions options;
  options.use = platform::GuardUse::Replace;
  options.mayBeMissing = true;
  return platform::guardFile(output.guard, path, options);
}

platform::GuardError beginOutputFile(OutputList& output) {
  platform::GuardError error =
      platform::beginReplacement(output.work, output.guard, fileNameOf(output.guard.realPath));
  if (error == platform::GuardError::none)
    output.writer = std::make_unique<platform::BufferedWriter>(output.work.file);
  return error;
}

bool writeLine(OutputList& output, std::string_view line) {
  // A line holds one LF at most, at its end.
  if (!line.empty() && line.back() == '\n') {
    output.writer->put(line.substr(0, line.size() - 1));
    return output.writer->put(std::string_view("\r\n"));
  }
  return output.writer->put(line);
}

bool flushOutput(OutputList& output) {
  return output.writer->flush();
}

platform::GuardError commitOutput(OutputList& output) {
  return platform::commitReplacement(output.work, output.guard);
}

void abandonOutput(OutputList& output) {
  if (!output.toStandardOutput)
    platform::abandonReplacement(output.work);
}

}  // namespace markmove
