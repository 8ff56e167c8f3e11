// Shared helpers of the whole-program tests: run a built program, read and write files in a
// temporary directory, and run a program under the fault-injection library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number when the program was killed
  std::string out;  // everything the program wrote on standard output
  std::string err;  // everything it wrote on standard error
};

struct RunOptions {
  std::string workingDirectory;                                  // empty: the test's own
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::vector<std::string> unsetEnvironment;
  std::string standardInput;
};

// The path of a program built into build/bin, e.g. programPath("logfold"). With
// BBSLOG_PROGRAM_DIR set, the Windows program DIR/logfold.exe instead (loggen excepted), which
// runProgram starts through BBSLOG_PROGRAM_RUNNER (Wine), absolute path arguments in Z:\ form.
std::string programPath(const std::string& name);
// The path of a helper program of the tests, built into build/tests.
std::string testProgramPath(const std::string& name);
// The path of a library built into build/lib.
std::string libraryPath(const std::string& fileName);

// The environment of a run: this process's, with options' variables replaced, added or unset.
std::vector<std::string> environmentFor(const RunOptions& options);
// The strings as execve takes them: pointers into them, then a null pointer.
std::vector<char*> nullTerminated(std::vector<std::string>& strings);

// Runs program with args (argument 0 is the program path itself) and collects its output.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// A program running beside the test (a capture appending to a log, a second run of a tool),
// started by startProgram and collected by waitProgram.
struct BackgroundProgram {
  std::shared_ptr<RunResult> result;
  std::thread runner;
  BackgroundProgram() = default;
  BackgroundProgram(BackgroundProgram&&) = default;
  BackgroundProgram& operator=(BackgroundProgram&&) = default;
  ~BackgroundProgram();
};
BackgroundProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& options = {});
RunResult waitProgram(BackgroundProgram& background);

// Runs program under the fault-injection library, failing the k-th call (from 1) of the
// chosen operations ("write", "fsync", "rename", "flock", "ftruncate", "unlink";
// comma-separated).
// `injected` tells whether the k-th call was really reached and failed.
RunResult runWithFault(const std::string& program, const std::vector<std::string>& args,
                       const std::string& operations, int k, bool& injected,
                       RunOptions options = {});

// A fresh directory under the system's temporary directory, removed with its contents when
// the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);  // whole file; empty when missing
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Seconds and nanoseconds of the last modification, for tests that a file was left alone.
std::int64_t modificationTimeNs(const std::string& path);

// Runs build/bin/loggen with args and returns the log it wrote.
std::string generateLog(const std::vector<std::string>& args);

}  // namespace testsupport
