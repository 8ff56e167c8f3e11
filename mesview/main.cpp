// mesview: a terminal browser of the suite's message logs, the host the suite has on Linux.
// It lists a tree of logs with their summaries, shows a log's header list and threads, reads
// a message on Enter, and lets the user mark messages and hand them to the suite's programs.
#include <unistd.h>

#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include "mesview/browser.h"
#include "mesview/exit_status.h"
#include "mesview/print_message.h"
#include "platform/failure_report.h"
#include "platform/long_options.h"
#include "platform/system.h"

namespace {

constexpr std::string_view kSynopsis =
    "usage: mesview [directory]\n"
    "       mesview --print list line [log [data]]\n"
    "       mesview --print log offset\n"
    "       mesview --help | --version\n"
    "  directory      browse its areas and logs (default: the current directory)\n"
    "  --print list line\n"
    "                 print the message of that line of a header or thread list (lines\n"
    "                 counted from 1, as an editor shows them) in the terminal's encoding\n"
    "  --print log offset\n"
    "                 print the message that begins at that byte offset of the log\n"
    "keys: arrows j k PgUp PgDn move, Enter reads, c d mark, s saves, ? shows them all\n"
    "example: mesview ~/bbs\n";

}  // namespace

int main(int argc, char** argv) {
  platform::ensureStandardDescriptors();
  std::setlocale(LC_ALL, "");
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  bool print = platform::takeLongOption(arguments, "--print");
  int answered = platform::answerLongOptions(arguments, {"mesview", "1.0", kSynopsis});
  if (answered != platform::kNoLongOption)
    return answered;
  std::vector<std::string> operands(arguments.begin(), arguments.end());
  if (print)
    return mesview::printMessage(operands);
  if (operands.size() > 1) {
    platform::reportFailure("mesview", operands[1], "one directory at most; see mesview --help");
    return mesview::kStatusUsage;
  }
  std::string directory = operands.empty() ? std::string(".") : operands[0];
  if (::isatty(0) == 0 || ::isatty(1) == 0) {
    platform::reportFailure("mesview", "terminal",
                            "the browser needs a terminal; for scripts use mesview --print");
    return mesview::kStatusFailed;
  }
  return mesview::runBrowser(directory);
}
