// Writing the output list.
#include "markmove/output_list.h"

namespace markmove {

void openStandardOutput(OutputList& output) {
  output.toStandardOutput = true;
  output.replacement.file = platform::File::borrow(1);
  output.writer = std::make_unique<platform::BufferedWriter>(output.replacement.file);
}

bool openOutputFile(OutputList& output, const std::string& path) {
  output.toStandardOutput = false;
  if (!platform::beginReplacement(output.replacement, path, ".markmove~"))
    return false;
  output.writer = std::make_unique<platform::BufferedWriter>(output.replacement.file);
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
  if (!written) {
    abandonOutput(output);
    return false;
  }
  return platform::commitReplacement(output.replacement);
}

void abandonOutput(OutputList& output) {
  if (output.toStandardOutput)
    output.replacement.file.close();
  else
    platform::abandonReplacement(output.replacement);
}

}  // namespace markmove
