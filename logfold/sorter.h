// The sorter behind -S: rewrites a log in ascending message-number order, each number once.
#pragma once

#include <string>

// Sorts the log at logPath in place through the work file; 0, or -1 after a reported failure.
int sortLog(const std::string& logPath);
