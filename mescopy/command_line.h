// The command line of mescopy: the switch with its action and selection letters, and the
// files it names.
#pragma once

#include <string>

namespace mescopy {

enum class Action { Copy, Delete };
enum class Selection { HeaderList, ThreadList, ThreadWithReplies };

struct SwitchLetters {
  bool valid = false;
  Action action = Action::Copy;
  Selection selection = Selection::HeaderList;
  char markCharacter = 'C';  // the action letter in capitals
};

// Reads the switch: its second character is the action (C or D), its third the selection
// (N, T or C), either case; its first character is not examined.
SwitchLetters parseSwitch(const std::string& text);

// Selections T and C take their byte ranges from a Data File.
bool needsDataFile(Selection selection);

}  // namespace mescopy
