// tabulo: runs TABULO once for each argument, in order, in one loaded library, so that the
// settings of one command string carry over to the next. It stops at the first call that
// does not return 0 and exits with that code.
//
// Descriptors 0, 1 and 2 are made sure of first: a file the library opens must never take the
// number of standard error, or a message would land in it.
#include "platform/system.h"
#include "tabulo32/tabulo32.h"

int main(int argc, char** argv) {
  platform::ensureStandardDescriptors();
  if (argc < 2) {
    (void)platform::writeStandardError("usage: tabulo \"COMMAND STRING\"...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    int code = TABULO(argv[i]);
    if (code != 0)
      return code;
  }
  return 0;
}
