// The run flow of logfold: what the command line asks for, in the order a run does it.
#pragma once

#include <string>
#include <vector>

#include "logfold/run_report.h"

// The status of a run that was asked for something it cannot do (--dry-run with -W), before
// any file is opened: the status of a refused long option.
inline constexpr int kRefusedChoice = 2;

// Runs logfold with its arguments (argument 0 is the program's own path; the long options
// logfold takes are already taken out into choices): 0, -1 after a failure (exit status 255),
// or kRefusedChoice.
int runLogfold(const std::vector<std::string>& args, const RunChoices& choices = {});
