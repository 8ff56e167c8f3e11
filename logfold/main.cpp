// logfold: keeps the message logs of a text-based host in shape. One log per run: print its
// summary, age it into its archive by thresholds, sort it, list a directory, or read and
// write the per-log thresholds of the configuration file.
#include <string>
#include <string_view>
#include <vector>

#include "logfold/config_location.h"
#include "logfold/run.h"
#include "platform/long_options.h"
#include "platform/system.h"

namespace {

// The answer to --help: the command lines of the manual page, a line about each switch and
// threshold item, and an example. A refused long option shows it too, on standard error.
constexpr std::string_view kSynopsis =
    "usage: logfold log\n"
    "       logfold [--dry-run] [--verbose] log archive [item ...]\n"
    "       logfold [--dry-run] [--verbose] log -S\n"
    "       logfold directory -L[SGD]\n"
    "       logfold log -W[D] [value ...]\n"
    "       logfold log -R[D]\n"
    "       logfold --help | --version\n"
    "  log            print the log's summary: first and last message, count, bytes\n"
    "  log archive    move the oldest messages of log to the end of archive, by the\n"
    "                 items given, else by the configuration file (LOGFOLD_CFG)\n"
    "items:\n"
    "  S<bytes>       keep at most so many bytes in the log (S100K, S1.5M)\n"
    "  C<count>       keep at most so many messages\n"
    "  T<days>        move the messages dated T days ago or earlier (T31: older\n"
    "                 than 30 days, as ageoff d30)\n"
    "  N<number>      move the messages numbered below N\n"
    "  D              drop the selected messages instead of archiving them\n"
    "  B              the log holds its newest messages first\n"
    "switches:\n"
    "  -S             sort the log by message number, each number once\n"
    "  -L[SGD]        list the directory's files; G: the stems of its *.LOG files,\n"
    "                 D: its subdirectories; S: sorted\n"
    "  -W, -WD        write the configuration entry of log (D: of its directory)\n"
    "  -R, -RD        print the configuration entry of log (D: of its directory)\n"
    "  --dry-run      aging and -S: say on standard error what the run would do, and\n"
    "                 change nothing\n"
    "  --verbose      aging and -S: say on standard error what the run did\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "example: logfold MES00.LOG MES00.ALL S100K C300 T31\n";

// The synopsis with the configuration file this run would use, found only when a long option
// asks for the text (the lookup reads the environment and looks beside the program).
std::string synopsisFor(const std::vector<std::string_view>& arguments,
                        const std::string& program) {
  std::string synopsis(kSynopsis);
  for (std::string_view argument : arguments) {
    if (argument.starts_with("--")) {
      synopsis += describeConfigLocation(configLocation(program));
      synopsis += '\n';
      break;
    }
  }
  return synopsis;
}

// Takes the long options logfold handles itself out of the arguments.
RunChoices takeRunChoices(std::vector<std::string_view>& arguments) {
  RunChoices choices;
  choices.dryRun = platform::takeLongOption(arguments, "--dry-run");
  choices.verbose = platform::takeLongOption(arguments, "--verbose");
  return choices;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a closed descriptor 1 or 2 would otherwise be given to a file,
  // and the messages meant for the terminal would land in it.
  platform::ensureStandardDescriptors();
  platform::speakToTerminal();
  std::vector<std::string> args(argv, argv + argc);
  // No command line of logfold has an argument beginning with "--": --dry-run and --verbose,
  // wherever they stand, are taken out; any other such argument (also among the items of an
  // aging run or the values of -W) is answered or refused here, before any file is opened, and
  // is never taken for a file or an item.
  std::vector<std::string_view> arguments;
  for (std::size_t i = 1; i < args.size(); ++i) arguments.push_back(args[i]);
  const RunChoices choices = takeRunChoices(arguments);
  const std::string program = args.empty() ? std::string() : args[0];
  const std::string synopsis = synopsisFor(arguments, program);
  const platform::ProgramDescription logfold = {"logfold", "0.40", synopsis};
  int answered = platform::answerLongOptions(arguments, logfold);
  if (answered != platform::kNoLongOption)
    return answered;
  std::vector<std::string> remaining = {program};
  remaining.insert(remaining.end(), arguments.begin(), arguments.end());
  return runLogfold(remaining, choices);
}
