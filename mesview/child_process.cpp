// Starting a program with posix_spawn and reading its two output pipes with poll.
#include "mesview/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/filesystem.h"
#include "platform/system.h"

// Handed to posix_spawn unchanged, so the child runs with this process's environment.
extern char** environ;

namespace mesview {

namespace {

// A pipe whose two ends are closed when it goes out of scope.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  bool open() {
    int ends[2];
    // O_CLOEXEC keeps both ends from surviving the exec in the child; the copies that dup2 makes
    // at descriptors 1 and 2 do not carry the flag and stay open there.
    if (::pipe2(ends, O_CLOEXEC) != 0)
      return false;
    readEnd = ends[0];
    writeEnd = ends[1];
    return true;
  }
  void closeRead() {
    if (readEnd >= 0)
      ::close(readEnd);
    // The -1 marks the end as closed, so the destructor does not close a number that may by then
    // belong to another file.
    readEnd = -1;
  }
  void closeWrite() {
    if (writeEnd >= 0)
      ::close(writeEnd);
    writeEnd = -1;
  }
};

// posix_spawn's file actions, destroyed with the object.
struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  bool ready = false;
  SpawnActions() { ready = ::posix_spawn_file_actions_init(&actions) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ready)
      ::posix_spawn_file_actions_destroy(&actions);
  }
};

// Appends what one read gives to text, up to limit; false at the end of the pipe.
bool drainOnce(int descriptor, std::string& text, std::size_t limit, bool& truncated) {
  std::array<char, 8192> chunk{};
  ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
  // An interrupted read counts as a pipe still open, and the caller polls again; other errors end
  // the pipe as an end of file does.
  if (got < 0)
    return errno == EINTR || errno == EAGAIN;
  if (got == 0)
    return false;
  // With a limit of 10000 and 8192 bytes held, a read of 8192 has room for 1808: those are
  // appended and truncated is set. Later reads keep nothing but still empty the pipe, since a
  // child that writes to a full one would block.
  std::size_t room = text.size() < limit ? limit - text.size() : 0;
  std::size_t keep = static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room;
  text.append(chunk.data(), keep);
  if (keep < static_cast<std::size_t>(got))
    truncated = true;
  return true;
}

// Waits on both pipes at once: reading one to its end first would hang as soon as the child filled
// the other.
void collectOutput(int outDescriptor, int errDescriptor, ChildResult& result, std::size_t limit) {
  std::array<pollfd, 2> watched{pollfd{outDescriptor, POLLIN, 0}, pollfd{errDescriptor, POLLIN, 0}};
  std::array<std::string*, 2> texts{&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      // poll reports a hang-up in revents even though POLLIN alone was asked for; the read then
      // gives 0 and ends that pipe.
      if (watched[i].fd < 0 || watched[i].revents == 0)
        continue;
      if (!drainOnce(watched[i].fd, *texts[i], limit, result.truncated)) {
        // poll passes over a negative descriptor, so a finished pipe no longer wakes the loop. The
        // Pipe in runChild still closes the real one.
        watched[i].fd = -1;
        --open;
      }
    }
  }
}

int waitForChild(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  // A child ended by signal 9 gives 137, the number a shell would report.
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  // The regular-file test is needed because directories usually carry execute permission too.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::size_t outputLimit) {
  ChildResult result;
  Pipe outPipe;
  Pipe errPipe;
  SpawnActions spawnActions;
  if (!outPipe.open() || !errPipe.open() || !spawnActions.ready) {
    result.systemError = errno;
    return result;
  }
  posix_spawn_file_actions_t* actions = &spawnActions.actions;
  ::posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions, outPipe.writeEnd, 1);
  ::posix_spawn_file_actions_adddup2(actions, errPipe.writeEnd, 2);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers lead into arguments, which must stay unchanged until posix_spawn returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = -1;
  int spawned = ::posix_spawn(&child, program.c_str(), actions, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (spawned != 0) {
    result.systemError = spawned;
    return result;
  }
  result.started = true;
  // While this process held a write end, its own reads would never meet the end of the pipe and
  // collectOutput would not finish.
  outPipe.closeWrite();
  errPipe.closeWrite();
  collectOutput(outPipe.readEnd, errPipe.readEnd, result, outputLimit);
  // Waiting comes after draining, because a child blocked on a full pipe cannot exit.
  result.status = waitForChild(child);
  return result;
}

std::string findProgram(const std::string& name, const std::string& executableDirectory,
                        const std::string& searchPath) {
  if (!executableDirectory.empty()) {
    std::string beside = executableDirectory + "/" + name;
    if (isExecutableFile(beside))
      return beside;
  }
  std::size_t start = 0;
  // For "/usr/bin:/bin" start goes 0, 9, 14 and the loop ends past size 13. An empty value gives
  // one empty entry, which is skipped.
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos)
      end = searchPath.size();
    // An empty entry would mean the current directory: never run a program found there.
    std::string directory = searchPath.substr(start, end - start);
    std::string candidate = directory + "/" + name;
    if (!directory.empty() && isExecutableFile(candidate))
      return candidate;
    start = end + 1;
  }
  return {};
}

std::string findSuiteProgram(const std::string& name) {
  std::string own = platform::ownExecutablePath();
  // With no known path of its own, the empty directory makes findProgram go straight to PATH.
  std::string directory = own.empty() ? std::string() : platform::directoryOf(own);
  return findProgram(name, directory, platform::environmentValue("PATH"));
}

}  // namespace mesview
