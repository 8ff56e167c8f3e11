// logfold: keeps the message logs of a text-based host in shape. One log per run: print its
// summary, age it into its archive by thresholds, sort it, list a directory, or read and
// write the per-log thresholds of the configuration file.
#include <string>
#include <vector>

#include "logfold/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return runLogfold(args) & 0xFF;
}
