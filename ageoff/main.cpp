// AGEOFF: moves the oldest messages of a message log into its archive by a day limit and a
// count limit, and rewrites the log with the messages that stay.
#include <string_view>
#include <vector>

#include "ageoff/ager.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  // Before any file is opened, so that none can take the number of a closed standard stream
  // and receive the program's messages.
  platform::ensureStandardDescriptors();
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return ageoff::runAgeoff(arguments, ageoff::todayDayNumber());
}
