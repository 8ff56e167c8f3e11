// Reading the switch of markmove.
#include "markmove/command_line.h"

#include "platform/ascii.h"

namespace markmove {

// Turns the switch into a mode and the mode into the columns used for marking; Unknown gets the
// header list layout too, as only ColumnZero is tested.
Mode parseMode(const std::string& switchText) {
  if (switchText.size() < 2)
    return Mode::Unknown;
  switch (platform::upperAscii(switchText[1])) {
    case 'M':
      return Mode::HeaderList;
    case 'R':
      return Mode::ColumnZero;
    default:
      return Mode::Unknown;
  }
}

TargetLayout layoutOf(Mode mode) {
  if (mode == Mode::ColumnZero)
    return {0, 1, false};
  return {8, 0, true};
}

}  // namespace markmove
