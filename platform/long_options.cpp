// Answering and refusing long options.
#include "platform/long_options.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"

namespace platform {

namespace {

// Expects bare "\n" line ends: a text that already had "\r\n" would come out with two CRs.
std::string withConsoleLineEnds(std::string_view text) {
  std::string lines;
  for (char byte : text) {
    if (byte == '\n')
      lines += '\r';
    lines += byte;
  }
  return lines;
}

// The answer to --help or --version; a failure to write it is said on standard error.
int writeAnswer(std::string_view program, const std::string& answer) {
  if (writeStandardOutput(answer))
    return kLongOptionAnswered;
  writeStandardError(std::string(program) +
                     ": standard output: could not be written: " + std::strerror(errno) + "\r\n");
  return kLongOptionUnwritten;
}

}  // namespace

// The first argument beginning with "--" decides and later ones are not looked at, so "--help
// --bad" prints the help. A bare "--" is refused as unknown.
int answerLongOptions(std::span<const std::string_view> arguments,
                      const ProgramDescription& program) {
  for (std::string_view argument : arguments) {
    if (!argument.starts_with("--"))
      continue;
    if (argument == "--help") {
      return writeAnswer(program.name, withConsoleLineEnds(program.synopsis));
    }
    if (argument == "--version") {
      return writeAnswer(program.name,
                         std::string(program.name) + " " + std::string(program.version) + "\r\n");
    }
    writeStandardError(std::string(program.name) + ": unknown option " + std::string(argument) +
                       "\r\n" + withConsoleLineEnds(program.synopsis));
    return kLongOptionRefused;
  }
  return kNoLongOption;
}

// A program with a long option of its own cannot start through here, since answerLongOptions would
// refuse that option before takeLongOption could remove it.
int startProgram(int argc, char** argv, const ProgramDescription& program) {
  ensureStandardDescriptors();
  speakToTerminal();
  // Needs argc of at least 1, as argv[0] is skipped; the views point into argv and copy nothing.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return answerLongOptions(arguments, program);
}

bool takeLongOption(std::vector<std::string_view>& arguments, std::string_view option) {
  std::size_t before = arguments.size();
  // Removes exact matches and keeps the order of the rest, so "--dry-run=1" stays behind for
  // answerLongOptions to refuse.
  std::erase(arguments, option);
  return arguments.size() != before;
}

}  // namespace platform
