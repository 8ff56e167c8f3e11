// The full-screen browser: the area list of a directory, a log's header list and thread view,
// the pager, and the commands that run the suite's programs on the marks.
#pragma once

#include <string>

namespace mesview {

// Runs the browser on directory until the user quits; the exit status (exit_status.h), after
// reporting when directory is no directory.
int runBrowser(const std::string& directory);

// The text of the help screen.
const char* helpText();

}  // namespace mesview
