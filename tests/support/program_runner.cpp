// Runs programs for the whole-program tests: fork, exec, and collect both output streams.
#include "support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Starts child programs and gathers what they print, and offers the small file helpers that tests
// need around such runs. runProgram is the core: it prepares the environment and argument vectors,
// forks, drains the pipes through collect, and only then reaps the child. startProgram runs the
// same path on a thread, while runWithFault and generateLog wrap it with a preloaded shim and a
// status check. The two BBSLOG_ variables are read again on each use, so path lookup and command
// building follow the current environment.
extern char** environ;

namespace testsupport {

namespace {

// Serves all three pipes from one poll loop, because reading one stream to its end first could
// hang a child blocked on the other. It takes over the descriptors: each is closed here and set to
// -1 when finished, and the loop ends once all three are -1.
void collect(int outFd, int errFd, int inFd, const std::string& input, RunResult& result) {
  std::size_t inputDone = 0;
  // With nothing to send, the write end is closed at once, so a child that reads its standard
  // input sees end of file instead of waiting.
  if (inFd >= 0 && input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  char buffer[65536];
  while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
    // The set is rebuilt each round from the descriptors still open, so a finished stream is no
    // longer polled.
    pollfd fds[3];
    int count = 0;
    if (outFd >= 0)
      fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0)
      fds[count++] = {errFd, POLLIN, 0};
    if (inFd >= 0)
      fds[count++] = {inFd, POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      // A hang-up or error also sets revents, so the read or write below runs and discovers the
      // end of the stream.
      if (fds[i].revents == 0)
        continue;
      if (fds[i].fd == inFd) {
        ssize_t put = ::write(inFd, input.data() + inputDone, input.size() - inputDone);
        if (put > 0)
          inputDone += static_cast<std::size_t>(put);
        // Closing the pipe after the last byte is what gives the child its end of file.
        if (put < 0 || inputDone == input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      // A result of 0 means that every write end is closed. An interrupted read leaves the
      // descriptor open for the next round.
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (fds[i].fd == outFd ? result.out : result.err)
            .append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
}

// Where the programs under test come from. Both variables unset: the Linux build's bin/.
// BBSLOG_PROGRAM_DIR (e.g. build-windows/x86_64/bin) names a directory of Windows programs,
// NAME.exe, which runProgram starts through BBSLOG_PROGRAM_RUNNER (e.g. /usr/lib/wine/wine64).
// loggen only makes the tests' inputs, so it stays the Linux one.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool isWindowsProgram(const std::string& program) {
  // The size test keeps the subtraction from wrapping on short names, and a bare ".exe" does not
  // count.
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

// Whether the argument is an absolute POSIX path: "/" and a directory of the root, then "/"
// ("/tmp/x/MES00.LOG"); a switch such as "/cn" names no directory of the root.
bool isAbsolutePosixPath(const std::string& arg) {
  // For "/tmp/x/MES00.LOG" the second slash is at 4, so "/tmp" is looked up. "/cn" has no second
  // slash, and "//x" has it at 1; both are refused.
  std::size_t second = arg.find('/', 1);
  std::error_code ignored;
  return !arg.empty() && arg[0] == '/' && second != std::string::npos && second > 1 &&
         std::filesystem::is_directory(arg.substr(0, second), ignored);
}

// An absolute POSIX path as a Windows program takes it: Wine maps "/" to drive Z:, and on
// Windows an argument beginning with "/" is a switch. Other arguments pass unchanged.
std::string windowsArgument(const std::string& arg) {
  if (!isAbsolutePosixPath(arg))
    return arg;
  std::string path = "Z:" + arg;
  // "/tmp/x/MES00.LOG" ends up as "Z:\tmp\x\MES00.LOG".
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// argv of the program: itself and its arguments, or, for a Windows program with a runner,
// the runner, the program and its arguments in Windows form.
std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> line;
  std::string runner = environmentValue("BBSLOG_PROGRAM_RUNNER");
  // Both conditions are needed: with a runner set, a program without the .exe ending still starts
  // directly and gets its arguments unchanged.
  bool throughRunner = !runner.empty() && isWindowsProgram(program);
  if (throughRunner)
    line.push_back(runner);
  line.push_back(program);
  for (const auto& arg : args) line.push_back(throughRunner ? windowsArgument(arg) : arg);
  return line;
}

}  // namespace

std::vector<std::string> environmentFor(const RunOptions& options) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    // A name being replaced is dropped here and appended below, so the inherited value cannot
    // appear beside the new one. A name both set and unset in the options ends up set.
    for (const auto& [key, value] : options.environment) replaced = replaced || key == name;
    for (const auto& key : options.unsetEnvironment) replaced = replaced || key == name;
    if (!replaced)
      result.push_back(text);
  }
  for (const auto& [key, value] : options.environment) result.push_back(key + "=" + value);
  return result;
}

// The pointers refer to the strings' own storage, so the vector passed in must outlive the result
// and stay unmodified.
std::vector<char*> nullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string programPath(const std::string& name) {
  std::string windowsDirectory = environmentValue("BBSLOG_PROGRAM_DIR");
  // The path is made absolute because the child may change directory before execve, which would
  // resolve a relative one against the new place.
  if (!windowsDirectory.empty() && name != "loggen")
    return (std::filesystem::absolute(windowsDirectory) / (name + ".exe")).string();
  return std::string(BUILD_DIR) + "/bin/" + name;
}

std::string testProgramPath(const std::string& name) {
  return std::string(BUILD_DIR) + "/tests/" + name;
}

std::string libraryPath(const std::string& fileName) {
  return std::string(BUILD_DIR) + "/lib/" + fileName;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  RunResult result;
  int outPipe[2], errPipe[2], inPipe[2];
  // Close-on-exec keeps these ends out of children started at the same time by other threads; an
  // inherited write end would hold back end of file. The dup2 copies on 0, 1 and 2 do not carry
  // the flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
      ::pipe2(inPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // All strings and vectors are built before the fork, since a child forked from a threaded
  // process must not rely on the allocator.
  std::vector<std::string> environment = environmentFor(options);
  std::vector<std::string> line = commandLine(program, args);
  std::vector<char*> argv = nullTerminated(line);
  std::vector<char*> envp = nullTerminated(environment);

  pid_t child = ::fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // Failures in the child surface as a status, not an exception: 126 when the directory cannot
    // be entered, 127 when execve fails. _exit avoids flushing stdio buffers copied from the
    // parent.
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent has to drop its copies of the child's ends first, or the reads would never reach
  // end of file. Waiting for the child before collecting could hang on a full pipe.
  collect(outPipe[0], errPipe[0], inPipe[1], options.standardInput, result);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by SIGKILL, signal 9, is reported as 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Destroying a joinable std::thread terminates the process, so a test that leaves early waits here
// for the program to end.
BackgroundProgram::~BackgroundProgram() {
  if (runner.joinable())
    runner.join();
}

BackgroundProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& options) {
  BackgroundProgram background;
  background.result = std::make_shared<RunResult>();
  // The thread owns copies of the arguments and shares the result, so the caller's references may
  // expire and the BackgroundProgram may be moved during the run.
  background.runner = std::thread([result = background.result, program, args, options] {
    *result = runProgram(program, args, options);
  });
  return background;
}

// The join comes before the read, so the result is complete. A second call returns the same
// result, and an object that was never started gives status -1.
RunResult waitProgram(BackgroundProgram& background) {
  if (background.runner.joinable())
    background.runner.join();
  return background.result ? *background.result : RunResult{};
}

RunResult runWithFault(const std::string& program, const std::vector<std::string>& args,
                       const std::string& operations, int k, bool& injected, RunOptions options) {
  TempDir reportDir;
  std::string report = reportDir.file("fault-report");
  options.environment.push_back({"LD_PRELOAD", FAULTINJECT_LIBRARY});
  options.environment.push_back({"FAULTINJECT_OPS", operations});
  options.environment.push_back({"FAULTINJECT_AT", std::to_string(k)});
  options.environment.push_back({"FAULTINJECT_REPORT", report});
  // A sanitized program insists on its runtime coming first; the shim does not mind.
  options.environment.push_back({"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"});
  RunResult result = runProgram(program, args, options);
  // The shim creates the report only when it fails the k-th call, so a k beyond the calls made
  // leaves injected false. This check must precede the removal of reportDir on return.
  injected = fileExists(report);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bbslog-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them writable before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The permission is added before increment descends into the directory, so its contents can be
    // listed.
    if (it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &status) == 0;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

std::int64_t modificationTimeNs(const std::string& path) {
  struct stat status {};
  // A failed stat gives -1. Otherwise 2 seconds and 5 nanoseconds become 2000000005.
  if (::stat(path.c_str(), &status) != 0)
    return -1;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

std::string generateLog(const std::vector<std::string>& args) {
  RunResult result = runProgram(programPath("loggen"), args);
  // Throwing with the program's error text keeps a partial log from being used as test input.
  if (result.status != 0)
    throw std::runtime_error("loggen failed: " + result.err);
  return result.out;
}

}  // namespace testsupport
