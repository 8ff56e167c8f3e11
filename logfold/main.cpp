// logfold: keeps the message logs of a text-based host in shape. One log per run: print its
// summary, age it into its archive by thresholds, sort it, list a directory, or read and
// write the per-log thresholds of the configuration file.
#include <string>
#include <vector>

#include "logfold/run.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  // Before any file is opened: a closed descriptor 1 or 2 would otherwise be given to a file,
  // and the messages meant for the terminal would land in it.
  platform::ensureStandardDescriptors();
  std::vector<std::string> args(argv, argv + argc);
  return runLogfold(args) & 0xFF;
}
