// The run flow of logfold: what the command line asks for, in the order a run does it.
#pragma once

#include <string>
#include <vector>

// Runs logfold with its arguments (argument 0 is the program's own path): 0, or -1 after a
// failure (exit status 255).
int runLogfold(const std::vector<std::string>& args);
