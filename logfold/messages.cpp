// The error texts of logfold, in one table.
#include "logfold/messages.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/system.h"

namespace {

// Turns an error code into its fixed text and prints it, and words the line for output that could
// not be written. A code is the index into this table, so the order here must match the ErrorCode
// values.
constexpr std::array<std::string_view, 12> kErrorTexts = {
    "option",        // 0
    "input",         // 1
    "infile",        // 2
    "file title",    // 3
    "outopen",       // 4
    "logfoldout",    // 5
    "bak out",       // 6
    "main out",      // 7
    "non .CFGfile",  // 8
    "non file",      // 9
    "non ALLfile",   // 10
    ".CFGopenfile",  // 11
};

}  // namespace

std::string_view errorText(int code) {
  // Tested before the cast, which would turn -1 into a huge index. For -1 or 12 the text is empty,
  // and reportError prints " err" alone.
  if (code < 0 || code >= static_cast<int>(kErrorTexts.size()))
    return {};
  return kErrorTexts[static_cast<std::size_t>(code)];
}

void reportError(int code) {
  std::string line(errorText(code));
  line += " err";
  line += kLineEnd;
  printText(line);
}

bool printText(std::string_view bytes) {
  return platform::writeStandardOutput(bytes);
}

void reportUnwrittenOutput(std::string_view what, int systemError) {
  std::string line = "logfold: standard output: ";
  line += what;
  line += " could not be written";
  if (systemError != 0) {
    line += ": ";
    line += std::strerror(systemError);
  }
  line += kLineEnd;
  platform::writeStandardError(line);
}
