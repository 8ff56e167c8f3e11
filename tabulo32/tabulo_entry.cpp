// The library's one exported function. Its state lives here, one set per loaded library.
//
// The library never decides to convert its messages for a terminal: its first call looks for
// the conversion of the program that loaded it (the tabulo host has one) and follows it;
// under any other host its messages go out as they are.
#include "platform/terminal_text.h"
#include "tabulo32/tabulo32.h"
#include "tabulo32/tabulo_call.h"

namespace {

tabulo32::LibraryState libraryState;

}  // namespace

extern "C" TABULO_API int TABULO_CALL TABULO(const char* command) {
  static const bool followed = (platform::followProgramTerminal(), true);
  (void)followed;
  return tabulo32::runTabuloCall(libraryState, command);
}
