// tabulo: runs TABULO once for each argument, in order, in one loaded library, so that the
// settings of one command string carry over to the next. It stops at the first call that
// does not return kCallDone (return_codes.h) and exits with that code (host_status.h).
//
// Descriptors 0, 1 and 2 are made sure of first: a file the library opens must never take the
// number of standard error, or a message would land in it.
//
// On Windows it finds the library as the real host does, with LoadLibrary and
// GetProcAddress("TABULO"): tabulo32.dll from the program's own directory (never one that
// the current directory happens to hold). A library that cannot be loaded, or has no TABULO,
// ends the run with kStatusNoLibrary before any call.
//
// An argument beginning with "--" is a long option of this program, not a command string: no
// command string of the library begins so. --help and --version are answered and any other is
// refused before the first call, so that no call runs, opens or creates anything. The library
// itself never answers long options: other hosts call it with command strings of their own.
#include <span>
#include <string_view>

#include "platform/long_options.h"
#include "platform/system.h"
#include "tabulo32/host/host_status.h"
#include "tabulo32/return_codes.h"
#include "tabulo32/tabulo32.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/filesystem.h"
#endif

namespace {

using tabulo32::kCallDone;
using tabulo_host::kStatusNoLibrary;
using tabulo_host::kStatusSuccess;
using tabulo_host::kStatusUsage;

using TabuloEntry = int(TABULO_CALL*)(const char*);

#if defined(_WIN32)
// The library stays loaded until the program ends, so that settings carry over between calls.
TabuloEntry loadTabulo() {
  std::string program = platform::ownExecutablePath();
  std::string path = program.empty() ? std::string("tabulo32.dll")
                                     : platform::directoryOf(program) + "\\tabulo32.dll";
  HMODULE library = ::LoadLibraryA(path.c_str());
  if (library == nullptr) {
    (void)platform::writeStandardError("tabulo: tabulo32.dll cannot be loaded\r\n");
    return nullptr;
  }
  FARPROC entry = ::GetProcAddress(library, "TABULO");
  if (entry == nullptr) {
    (void)platform::writeStandardError("tabulo: tabulo32.dll has no entry TABULO\r\n");
    return nullptr;
  }
  return reinterpret_cast<TabuloEntry>(reinterpret_cast<void*>(entry));
}
#else
TabuloEntry loadTabulo() {
  return &TABULO;
}
#endif

// The answer to --help: the synopsis of the manual page, a line about each option of a
// command string, and an example; also the usage on standard error when a long option is
// refused.
constexpr std::string_view kSynopsis =
    "usage: tabulo \"command string\"...\n"
    "       tabulo --help | --version\n"
    "  each argument is one command string, one call of TABULO; settings carry over\n"
    "  -Tm            header list of a plain-layout log (the default type)\n"
    "  -Th            header list of an H-layout log\n"
    "  -Ta            insert terminator lines\n"
    "  -Td            remove terminator lines\n"
    "  -Ti[code]      reply template quoting the message at -F (-Ti62 quotes with >)\n"
    "  -Tp            scramble the input; the same -U again unscrambles\n"
    "  -I<file>       input file (the log)\n"
    "  -O<file>       output file, created anew\n"
    "  -S<n>          first message number\n"
    "  -E<n>          last message number (-Th)\n"
    "  -C<n>          count of messages (-Tm)\n"
    "  -P<n>          a \"*\" in column 8 for the messages numbered above n (-Tm)\n"
    "  -F<n>          byte offset of the message to quote (-Ti)\n"
    "  -U<n>          seed of the scrambling (-Tp)\n"
    "  -M             ignored\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "example: tabulo \"-tm -IMES00.LOG -OMES00.LST\"\n";

constexpr platform::ProgramDescription kProgram = {"tabulo", "1.0", kSynopsis};

int runCommandStrings(TabuloEntry tabulo, std::span<char*> commandStrings) {
  for (char* commandString : commandStrings) {
    int code = tabulo(commandString);
    if (code != kCallDone)
      return code;
  }
  return kStatusSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // The descriptors, the terminal and the long options, before the library is loaded.
  if (int status = platform::startProgram(argc, argv, kProgram); status != platform::kNoLongOption)
    return status;
  std::span<char*> commandStrings(argv + 1, static_cast<std::size_t>(argc - 1));
  if (commandStrings.empty()) {
    (void)platform::writeStandardError("usage: tabulo \"COMMAND STRING\"...\n");
    return kStatusUsage;
  }
  TabuloEntry tabulo = loadTabulo();
  if (tabulo == nullptr)
    return kStatusNoLibrary;
  return runCommandStrings(tabulo, commandStrings);
}
