// Command-line parsing: the switch letters and the argument positions they shift.
#include "threadix/command_line.h"

#include "platform/paths.h"
#include "threadix/header_index.h"

namespace threadix {

namespace {

// "-" begins a switch; on Windows "/" too (elsewhere an argument beginning with "/" is an
// absolute path).
bool isSwitch(std::string_view argument) {
  return !argument.empty() && platform::beginsSwitch(argument.front());
}

void takeSwitchLetters(std::string_view argument, CommandLine& line) {
  for (char letter : argument.substr(1)) {
    if (letter == 'S' || letter == 's')
      line.noSort = true;
    else if (letter == 'M' || letter == 'm')
      line.wholeThread = true;
  }
}

std::uint32_t threadNumberOf(std::string_view text) {
  std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size());
  return readNumberField(bytes);
}

}  // namespace

std::size_t countArguments(std::span<const std::string_view> args) {
  return !args.empty() && isSwitch(args.front()) ? args.size() - 1 : args.size();
}

std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  if (!args.empty() && isSwitch(args.front())) {
    takeSwitchLetters(args.front(), line);
    args = args.subspan(1);
  }
  if (args.size() < 4 || args.size() > 5)
    return std::nullopt;
  line.headerList = args[0];
  line.threadList = args[1];
  line.dataFile = args[2];
  line.workFolder = args[3];
  if (args.size() == 5)
    line.threadNumber = threadNumberOf(args[4]);
  return line;
}

}  // namespace threadix
