// tabulo: runs TABULO once for each argument, in order, in one loaded library, so that the
// settings of one command string carry over to the next. It stops at the first call that
// does not return 0 and exits with that code.
//
// Descriptors 0, 1 and 2 are made sure of first: a file the library opens must never take the
// number of standard error, or a message would land in it.
//
// An argument beginning with "--" is a long option of this program, not a command string: no
// command string of the library begins so. --help and --version are answered and any other is
// refused before the first call, so that no call runs, opens or creates anything. The library
// itself never answers long options: other hosts call it with command strings of their own.
#include <span>
#include <string_view>
#include <vector>

#include "platform/long_options.h"
#include "platform/system.h"
#include "tabulo32/tabulo32.h"

namespace {

constexpr int kUsageStatus = 2;

// The synopsis of the manual page: answered to --help, and the usage on standard error when
// a long option is refused.
constexpr std::string_view kSynopsis =
    "usage: tabulo \"command string\"...\n"
    "       tabulo --help | --version\n"
    "  each argument is one command string, such as \"-tm -IMES00.LOG -OMES00.LST\"\n";

constexpr platform::ProgramDescription kProgram = {"tabulo", "1.0", kSynopsis};

int runCommandStrings(std::span<char*> commandStrings) {
  for (char* commandString : commandStrings) {
    int code = TABULO(commandString);
    if (code != 0)
      return code;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ensureStandardDescriptors();
  std::span<char*> commandStrings(argv + 1, static_cast<std::size_t>(argc - 1));
  std::vector<std::string_view> args(commandStrings.begin(), commandStrings.end());
  int answered = platform::answerLongOptions(args, kProgram);
  if (answered != platform::kNoLongOption)
    return answered;
  if (commandStrings.empty()) {
    (void)platform::writeStandardError("usage: tabulo \"COMMAND STRING\"...\n");
    return kUsageStatus;
  }
  return runCommandStrings(commandStrings);
}
