// The run flow of logfold: what the command line asks for, in the order a run does it.
#pragma once

#include <string>
#include <vector>

#include "logfold/run_report.h"

// Runs logfold with its arguments (argument 0 is the program's own path; the long options
// logfold takes are already taken out into choices) and gives the run's exit status:
// kStatusSuccess, kStatusFailed, or kStatusRefusedChoice (messages.h).
int runLogfold(const std::vector<std::string>& args, const RunChoices& choices = {});
