// Runs a built program under a pseudo-terminal, as a person at a terminal would, and collects
// what the terminal shows.
#pragma once

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace testsupport {

struct TerminalOptions {
  RunOptions run;                // working directory, environment, standard input (a pipe)
  bool outputIsTerminal = true;  // standard output goes to the terminal, else to a pipe
  bool errorIsTerminal = true;   // standard error goes to the terminal, else to a pipe
};

struct TerminalResult {
  int status = -1;     // exit status, or 128 + signal number when the program was killed
  std::string screen;  // what the terminal received, after its own output processing (LF
                       // shown as CR LF, as a terminal is set by default)
  std::string out;     // standard output, when it went to a pipe
  std::string err;     // standard error, when it went to a pipe
};

// Runs program with args under a new pseudo-terminal (its controlling terminal, default
// settings, 80 columns).
TerminalResult runInTerminal(const std::string& program, const std::vector<std::string>& args,
                             const TerminalOptions& options = {});

// Whether the system has the locale (say "C.UTF-8"), so a program started with it in LC_ALL
// gets its character set.
bool hasLocale(const std::string& name);

}  // namespace testsupport
