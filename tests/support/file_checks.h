// Helpers of the tests of how the tools treat the files they write: the names in a directory,
// FIFOs, modes and links, runs with the standard descriptors closed, runs killed in the middle
// of their writes, runs that must not hang, and what a directory holds (to show that a run
// changed nothing).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/program_runner.h"

namespace checks {

// The names in a directory, sorted.
inline std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The work files in a directory: names of the form "<stem>.<16 hex digits>.work~".
inline std::vector<std::string> workFilesIn(const std::string& directory) {
  std::vector<std::string> found;
  for (const std::string& name : namesIn(directory)) {
    if (name.ends_with(".work~"))
      found.push_back(name);
  }
  return found;
}

inline void makeFifo(const std::string& path) {
  ::mkfifo(path.c_str(), 0600);
}

inline unsigned modeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

inline bool isSymlink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Sets the file's modification time `seconds` into the past (a work file of a killed run that
// lay there for a while).
inline void ageFile(const std::string& path, int seconds) {
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) - std::chrono::seconds(seconds));
}

// Runs the program with descriptors 0, 1 and 2 closed.
inline testsupport::RunResult runWithClosedStandardDescriptors(
    const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" <&- >&- 2>&-", program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return testsupport::runProgram("/bin/sh", shellArgs);
}

// Runs the program, killed if it has not ended after a minute (status 124): a run that would
// hang on a FIFO fails the test instead of stopping the suite.
inline testsupport::RunResult runBounded(const std::string& program,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> boundedArgs = {"60", program};
  boundedArgs.insert(boundedArgs.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/timeout", boundedArgs);
}

inline const std::string kStrace = "/usr/bin/strace";

inline bool haveStrace() {
  return std::filesystem::exists(kStrace);
}

// Runs the program under strace with the given injections ("write:signal=KILL:when=3", say),
// counting only the calls on `onlyPath` when it is given; `reached` tells whether an injection
// happened.
inline testsupport::RunResult runInjected(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::string>& injections, bool& reached,
                                          const std::string& onlyPath = "") {
  testsupport::TempDir traceDir;
  std::string trace = traceDir.file("trace");
  std::vector<std::string> straceArgs = {"-f", "-o", trace};
  if (!onlyPath.empty()) {
    straceArgs.push_back("-P");
    straceArgs.push_back(onlyPath);
  }
  for (const std::string& injection : injections) {
    straceArgs.push_back("-e");
    straceArgs.push_back("inject=" + injection);
  }
  straceArgs.push_back(program);
  straceArgs.insert(straceArgs.end(), args.begin(), args.end());
  testsupport::RunOptions options;
  // A sanitized build cannot look for leaks under a tracer.
  options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  testsupport::RunResult result = testsupport::runProgram(kStrace, straceArgs, options);
  std::string traced = testsupport::readFile(trace);
  reached = traced.find("(INJECTED") != std::string::npos ||
            traced.find("killed by SIGKILL") != std::string::npos;
  return result;
}

// How often `needle` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

// What a directory holds: each name with its bytes and modification time, and the
// directory's own modification time, which any created and removed name changes.
struct DirectoryState {
  std::map<std::string, std::pair<std::string, std::int64_t>> files;
  std::int64_t directoryTime = 0;
  bool operator==(const DirectoryState&) const = default;
};

// Shown when a test fails: the names, sizes and times.
inline void PrintTo(const DirectoryState& state, std::ostream* out) {
  for (const auto& [name, file] : state.files)
    *out << name << " (" << file.first.size() << " bytes, " << file.second << ") ";
  *out << "directory " << state.directoryTime;
}

inline DirectoryState stateOf(const std::string& directory) {
  DirectoryState state;
  for (const std::string& name : checks::namesIn(directory)) {
    std::string path = directory + "/" + name;
    state.files[name] = {testsupport::readFile(path), testsupport::modificationTimeNs(path)};
  }
  state.directoryTime = testsupport::modificationTimeNs(directory);
  return state;
}

}  // namespace checks
