// AGEOFF: moves the oldest messages of a message log into its archive by a day limit and a
// count limit, and rewrites the log with the messages that stay.
#include <string_view>
#include <vector>

#include "ageoff/ager.h"
#include "ageoff/messages.h"
#include "platform/long_options.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  // Before any file is opened, so that none can take the number of a closed standard stream
  // and receive the program's messages.
  platform::ensureStandardDescriptors();
  platform::speakToTerminal();
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  ageoff::ReportOptions report;
  report.dryRun = platform::takeLongOption(arguments, "--dry-run");
  report.verbose = platform::takeLongOption(arguments, "--verbose");
  // No argument of the ager begins with "--": such an argument is never a file or a count of 0
  // (which would move every message). It is answered or refused before any file is opened.
  int answered = platform::answerLongOptions(
      arguments, {ageoff::kProgramName, ageoff::kVersion, ageoff::kSynopsis});
  if (answered != platform::kNoLongOption)
    return answered;
  return ageoff::runAgeoff(arguments, ageoff::todayDayNumber(), report);
}
