// Running another program of the suite and collecting what it printed.
//
// The program is started with an argument vector (posix_spawn), never through a shell, so
// no file name is ever read as shell syntax. Its standard input is /dev/null; its standard
// output and standard error come back through pipes, each kept up to a limit so that a
// program that prints without end cannot take the memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mesview {

struct ChildResult {
  bool started = false;  // false: the program could not be started (systemError says why)
  int systemError = 0;
  int status = -1;         // exit status, or 128 + the signal that ended it
  std::string out;         // standard output, up to the limit
  std::string err;         // standard error, up to the limit
  bool truncated = false;  // one of them printed more than the limit
};

inline constexpr std::size_t kChildOutputLimit = 4 * 1024 * 1024;

// Runs program (a path) with arguments (argument 0 included) and waits for it.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::size_t outputLimit = kChildOutputLimit);

// The path of a program of the suite: the file of that name beside executableDirectory when
// it is there and executable, else the first match in searchPath (a PATH value); empty when
// none is found.
std::string findProgram(const std::string& name, const std::string& executableDirectory,
                        const std::string& searchPath);

// findProgram beside this program's own executable, then in $PATH.
std::string findSuiteProgram(const std::string& name);

}  // namespace mesview
