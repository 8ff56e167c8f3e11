// Answering and refusing long options.
#include "platform/long_options.h"

#include <string>

#include "platform/system.h"

namespace platform {

namespace {

std::string withConsoleLineEnds(std::string_view text) {
  std::string lines;
  for (char byte : text) {
    if (byte == '\n')
      lines += '\r';
    lines += byte;
  }
  return lines;
}

}  // namespace

int answerLongOptions(std::span<const std::string_view> arguments,
                      const ProgramDescription& program) {
  for (std::string_view argument : arguments) {
    if (!argument.starts_with("--"))
      continue;
    if (argument == "--help") {
      return writeStandardOutput(withConsoleLineEnds(program.synopsis)) ? kLongOptionAnswered
                                                                        : kLongOptionUnwritten;
    }
    if (argument == "--version") {
      std::string line = std::string(program.name) + " " + std::string(program.version) + "\r\n";
      return writeStandardOutput(line) ? kLongOptionAnswered : kLongOptionUnwritten;
    }
    writeStandardError(std::string(program.name) + ": unknown option " + std::string(argument) +
                       "\r\n" + withConsoleLineEnds(program.synopsis));
    return kLongOptionRefused;
  }
  return kNoLongOption;
}

}  // namespace platform
