// The sorter behind -S: rewrites a log in ascending message-number order, each number once.
#pragma once

#include <string>

#include "logfold/run_report.h"

// Sorts the log at logPath in place through the work file; false after a reported failure.
// With choices.dryRun the log is read and the sort decided, and what it would change is said on
// standard error, nothing written; with choices.verbose the same is said after the real sort.
bool sortLog(const std::string& logPath, const RunChoices& choices = {});
