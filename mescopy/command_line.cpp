// Reading the switch of mescopy.
#include "mescopy/command_line.h"

#include "platform/ascii.h"

namespace mescopy {

// The valid flag is set last, so a bad selection letter returns with action and markCharacter
// already filled in but valid still false. Characters after the third are ignored: "/dtx" reads
// like "/DT".
SwitchLetters parseSwitch(const std::string& text) {
  SwitchLetters letters;
  // Keeps the reads of text[1] and text[2] inside the string.
  if (text.size() < 3)
    return letters;
  char action = platform::upperAscii(text[1]);
  char selection = platform::upperAscii(text[2]);
  if (action != 'C' && action != 'D')
    return letters;
  letters.action = action == 'C' ? Action::Copy : Action::Delete;
  letters.markCharacter = action;
  switch (selection) {
    case 'N':
      letters.selection = Selection::HeaderList;
      break;
    case 'T':
      letters.selection = Selection::ThreadList;
      break;
    case 'C':
      letters.selection = Selection::ThreadWithReplies;
      break;
    default:
      return letters;
  }
  letters.valid = true;
  return letters;
}

bool needsDataFile(Selection selection) {
  return selection != Selection::HeaderList;
}

}  // namespace mescopy
