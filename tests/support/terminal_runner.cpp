// Runs programs under a pseudo-terminal: openpty, fork, exec, and read the terminal's side
// until the program and every copy of its terminal are gone.
#include "support/terminal_runner.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

// The streams the parent reads: the terminal's side and the pipes of the streams that are no
// terminal; -1 where there is none.
struct Readers {
  int screen = -1;
  int out = -1;
  int err = -1;
};

// Reads everything until each reader has ended. The terminal's side ends with EIO once the
// last descriptor of the program's side is closed.
void collect(Readers readers, int inFd, const std::string& input, TerminalResult& result) {
  // Counts the input bytes already handed over, since one write may take only part of what is
  // left.
  std::size_t inputDone = 0;
  // With no input the pipe is closed at once, so a program that reads its input finds the end
  // instead of waiting.
  if (inFd >= 0 && input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  char buffer[65536];
  // Pointers, so that setting a closed descriptor to -1 below also drops the stream from the next
  // poll. Entry i here pairs with entry i of into.
  int* fds[3] = {&readers.screen, &readers.out, &readers.err};
  std::string* into[3] = {&result.screen, &result.out, &result.err};
  for (;;) {
    pollfd polled[4];
    // Maps a poll slot back to its stream, 3 being the input. With no pipe for standard output the
    // slots are 0, 2, 3.
    int which[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
      if (*fds[i] >= 0) {
        which[count] = i;
        polled[count++] = {*fds[i], POLLIN, 0};
      }
    }
    if (inFd >= 0) {
      which[count] = 3;
      polled[count++] = {inFd, POLLOUT, 0};
    }
    if (count == 0)
      break;
    if (::poll(polled, static_cast<nfds_t>(count), -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int k = 0; k < count; ++k) {
      // A hangup or error also shows up here without being asked for, and the read or write below
      // then finds out which end was reached.
      if (polled[k].revents == 0)
        continue;
      if (which[k] == 3) {
        ssize_t put = ::write(inFd, input.data() + inputDone, input.size() - inputDone);
        if (put > 0)
          inputDone += static_cast<std::size_t>(put);
        // Closing after the last byte gives the program its end of file; a failed write gives up
        // the rest of the input.
        if (put < 0 || inputDone == input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      int& fd = *fds[which[k]];
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        into[which[k]]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
      }
    }
  }
}

// Close-on-exec keeps the pipe's own descriptors out of the program, which gets just the dup2
// copies. An inherited write end of its own input would keep it from ever seeing end of file.
void makePipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
}

}  // namespace

TerminalResult runInTerminal(const std::string& program, const std::vector<std::string>& args,
                             const TerminalOptions& options) {
  TerminalResult result;
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  int inPipe[2], outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  makePipe(inPipe);
  if (!options.outputIsTerminal)
    makePipe(outPipe);
  if (!options.errorIsTerminal)
    makePipe(errPipe);

  std::vector<std::string> environment = environmentFor(options.run);
  std::vector<std::string> line = {program};
  line.insert(line.end(), args.begin(), args.end());
  // Built before the fork, so the child has little more than system calls to make before exec.
  std::vector<char*> argv = nullTerminated(line);
  std::vector<char*> envp = nullTerminated(environment);

  pid_t child = ::fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  // setsid comes first because only a session leader can take a controlling terminal. The dup2
  // copies lose the close-on-exec flag and so survive the exec.
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(inPipe[0], 0);
    ::dup2(options.outputIsTerminal ? slave : outPipe[1], 1);
    ::dup2(options.errorIsTerminal ? slave : errPipe[1], 2);
    // Status 126 means the directory could not be entered, 127 that exec failed. _exit leaves the
    // parent's exit handlers and buffered output alone.
    if (!options.run.workingDirectory.empty() &&
        ::chdir(options.run.workingDirectory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(inPipe[0]);
  Readers readers;
  readers.screen = master;
  // The parent's copy of a write end has to go before collect, which would otherwise never see
  // that stream end.
  if (outPipe[1] >= 0) {
    ::close(outPipe[1]);
    readers.out = outPipe[0];
  }
  if (errPipe[1] >= 0) {
    ::close(errPipe[1]);
    readers.err = errPipe[0];
  }
  // Reading comes before waiting: a program blocked on a full pipe or terminal would never exit.
  // collect also closes the descriptors it is given.
  collect(readers, inPipe[1], options.run.standardInput, result);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool hasLocale(const std::string& name) {
  // Only builds a locale object, so the locale of the test process stays as it was.
  locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0))
    return false;
  ::freelocale(locale);
  return true;
}

}  // namespace testsupport
