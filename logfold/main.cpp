// logfold: keeps the message logs of a text-based host in shape. One log per run: print its
// summary, age it into its archive by thresholds, sort it, list a directory, or read and
// write the per-log thresholds of the configuration file.
#include <string>
#include <string_view>
#include <vector>

#include "logfold/run.h"
#include "platform/long_options.h"
#include "platform/system.h"

namespace {

// The command lines of the manual page.
constexpr std::string_view kSynopsis =
    "usage: logfold log\n"
    "       logfold log archive [item ...]\n"
    "       logfold log -S\n"
    "       logfold directory -L[SGD]\n"
    "       logfold log -W[D] [value ...]\n"
    "       logfold log -R[D]\n"
    "       logfold --help | --version\n";

constexpr platform::ProgramDescription kLogfold = {"logfold", "0.40", kSynopsis};

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a closed descriptor 1 or 2 would otherwise be given to a file,
  // and the messages meant for the terminal would land in it.
  platform::ensureStandardDescriptors();
  std::vector<std::string> args(argv, argv + argc);
  // No command line of logfold has an argument beginning with "--": such an argument, wherever
  // it stands (also among the items of an aging run or the values of -W), is answered or
  // refused here, before any file is opened, and is never taken for a file or an item.
  std::vector<std::string_view> arguments;
  for (std::size_t i = 1; i < args.size(); ++i) arguments.push_back(args[i]);
  int answered = platform::answerLongOptions(arguments, kLogfold);
  if (answered != platform::kNoLongOption)
    return answered;
  return runLogfold(args) & 0xFF;
}
