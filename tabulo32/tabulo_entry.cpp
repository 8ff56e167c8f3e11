// The library's one exported function. Its state lives here, one set per loaded library.
#include "tabulo32/tabulo32.h"
#include "tabulo32/tabulo_call.h"

namespace {

tabulo32::LibraryState libraryState;

}  // namespace

extern "C" TABULO_API int TABULO_CALL TABULO(const char* command) {
  return tabulo32::runTabuloCall(libraryState, command);
}
