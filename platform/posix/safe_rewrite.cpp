// POSIX side of the safe rewrite: flock for runs of the suite, a read lease (or a look through
// /proc where no lease can be had) for other programs writing a log, renameat2 to swap a new
// version in so that a writer that slipped in at the last moment can still be noticed and the
// swap undone.
#include "platform/safe_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/filesystem.h"
#include "platform/rewrite_common.h"
#include "platform/system.h"

namespace platform {

namespace {

constexpr int kLockWaitMilliseconds = 3000;
constexpr int kLockPollMilliseconds = 20;
constexpr int kLockAttempts = 16;
constexpr int kLinkDepth = 40;
// After the swap, how long a program that looked the name up just before it may take to reach
// the old file: its open is then seen as a broken lease (or in /proc).
constexpr long kSwapGraceNanoseconds = 2'000'000;
// A work file younger than this may belong to a run that has created it and not yet locked it.
constexpr std::int64_t kStaleAfterSeconds = 10;
// How much a work file takes between two starts of its writeback to the disk.
constexpr std::uint64_t kWritebackStep = 8u << 20;

// The leases this process holds, whether each was broken, and whether a break must wait. While
// the run works, the signal handler gives a broken lease up at once, so the program that opened
// the log goes on without waiting and the run fails at its next check, changing nothing. For the
// few milliseconds of a commit the lease is held instead: a program that opens the log then
// waits in its open, before it has written anything, until the run has put the right file
// under the name.
constexpr int kLeaseSlots = 8;
volatile std::sig_atomic_t leaseDescriptor[kLeaseSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
volatile std::sig_atomic_t leaseBroken[kLeaseSlots] = {};
volatile std::sig_atomic_t leaseHeld[kLeaseSlots] = {};

extern "C" void onLeaseBreak(int, siginfo_t* info, void*) {
  for (int slot = 0; slot < kLeaseSlots; ++slot) {
    if (leaseDescriptor[slot] >= 0 && (info == nullptr || info->si_fd == leaseDescriptor[slot])) {
      leaseBroken[slot] = 1;
      if (!leaseHeld[slot])
        ::fcntl(static_cast<int>(leaseDescriptor[slot]), F_SETLEASE, F_UNLCK);
    }
  }
}

void installLeaseHandler() {
  static bool installed = false;
  if (installed)
    return;
  struct sigaction action {};
  action.sa_sigaction = onLeaseBreak;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGIO, &action, nullptr);
  installed = true;
}

int leaseSlotOf(int descriptor) {
  for (int slot = 0; slot < kLeaseSlots; ++slot) {
    if (leaseDescriptor[slot] == descriptor)
      return slot;
  }
  return -1;
}

// A read lease on a read-only descriptor; false with errno when none can be had (EAGAIN: the
// file is open for writing somewhere).
bool takeLease(int descriptor) {
  int slot = leaseSlotOf(-1);
  if (slot < 0) {
    errno = ENOLCK;
    return false;
  }
  installLeaseHandler();
  leaseBroken[slot] = 0;
  leaseHeld[slot] = 0;
  leaseDescriptor[slot] = descriptor;
  if (::fcntl(descriptor, F_SETSIG, SIGIO) == 0 && ::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0)
    return true;
  int reason = errno;
  leaseDescriptor[slot] = -1;
  errno = reason;
  return false;
}

// From now on a program opening the file waits for the run.
void holdLease(int descriptor) {
  if (int slot = leaseSlotOf(descriptor); slot >= 0)
    leaseHeld[slot] = 1;
}

// Whether nobody has opened the file for writing since the lease was taken.
bool leaseIntact(int descriptor) {
  int slot = leaseSlotOf(descriptor);
  return slot >= 0 && leaseBroken[slot] == 0 && ::fcntl(descriptor, F_GETLEASE) == F_RDLCK;
}

void giveUpLease(int descriptor) {
  int slot = leaseSlotOf(descriptor);
  if (slot < 0)
    return;
  ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
  leaseDescriptor[slot] = -1;
}

std::int64_t nanosecondsOf(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat& status) {
  FileStamp stamp;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.modifiedNs = nanosecondsOf(status.st_mtim);
  stamp.mode = status.st_mode & 07777;
  stamp.owner = status.st_uid;
  stamp.group = status.st_gid;
  stamp.links = status.st_nlink;
  return stamp;
}

bool sameInode(const struct stat& status, const FileStamp& stamp) {
  return status.st_dev == stamp.device && status.st_ino == stamp.inode;
}

void sleepFor(long nanoseconds) {
  struct timespec pause {
    0, nanoseconds
  };
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

std::string fileNameOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name leads to after its symbolic links, as a path; the name itself when it is no
// link or leads nowhere further. A relative link is read from the link's own directory.
bool followLinks(const std::string& path, std::string& real) {
  real = path;
  for (int depth = 0; depth < kLinkDepth; ++depth) {
    struct stat status {};
    if (::lstat(real.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return true;
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256) + 1,
                       '\0');
    ssize_t length = ::readlink(real.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
      return false;
    target.resize(static_cast<std::size_t>(length));
    if (!target.empty() && target.front() != '/' && real.find('/') != std::string::npos)
      target = joinPath(directoryOf(real), target);
    real = target;
  }
  errno = ELOOP;
  return false;
}

// Whether another process has the file open for writing, found through /proc: every
// descriptor of every process this one may look at.
bool otherWriterExists(const FileStamp& stamp) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr)
    return false;
  std::string self = std::to_string(::getpid());
  bool found = false;
  while (!found) {
    struct dirent* process = ::readdir(processes);
    if (process == nullptr)
      break;
    std::string pid = process->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
      continue;
    std::string fdDirectory = "/proc/" + pid + "/fd";
    DIR* descriptors = ::opendir(fdDirectory.c_str());
    if (descriptors == nullptr)
      continue;
    while (struct dirent* entry = ::readdir(descriptors)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..")
        continue;
      struct stat status {};
      if (::stat((fdDirectory + "/" + name).c_str(), &status) != 0 || !sameInode(status, stamp))
        continue;
      int info = ::open(("/proc/" + pid + "/fdinfo/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      if (info < 0)
        continue;
      char text[256] = {};
      ssize_t got = ::read(info, text, sizeof text - 1);
      ::close(info);
      const char* flags = got > 0 ? std::strstr(text, "flags:") : nullptr;
      if (flags != nullptr && (std::strtol(flags + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY) {
        found = true;
        break;
      }
    }
    ::closedir(descriptors);
  }
  ::closedir(processes);
  return found;
}

// Takes the lock, waiting a few seconds at most for another run to finish.
GuardError lockExclusive(int descriptor, int& systemError) {
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      return GuardError::none;
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK) {
      systemError = errno;
      return GuardError::cannotLock;
    }
    if (waited >= kLockWaitMilliseconds)
      return GuardError::busy;
    sleepFor(kLockPollMilliseconds * 1'000'000L);
  }
}

GuardError watchForWriters(GuardedFile& guard) {
  if (takeLease(guard.handle.descriptor())) {
    guard.leased = true;
    return GuardError::none;
  }
  // A read lease is refused exactly when someone has the file open for writing.
  if (errno == EAGAIN)
    return GuardError::beingWritten;
  // No lease here (not the file's owner, or a file system without leases): look instead.
  return otherWriterExists(guard.stamp) ? GuardError::beingWritten : GuardError::none;
}

void dropLease(GuardedFile& guard) {
  if (!guard.leased)
    return;
  giveUpLease(guard.handle.descriptor());
  guard.leased = false;
}

// Whether a program opened the guarded file for writing since the guard was taken.
bool writerAppeared(GuardedFile& guard) {
  if (!guard.options.watchWriters)
    return false;
  if (guard.leased)
    return !leaseIntact(guard.handle.descriptor());
  return otherWriterExists(guard.stamp);
}

int openGuardHandle(GuardedFile& guard, bool& created) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  created = false;
  if (guard.options.use == GuardUse::Append) {
    int descriptor = ::open(guard.realPath.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (descriptor >= 0) {
      created = true;
      return descriptor;
    }
    if (errno != EEXIST)
      return -1;
  }
  return ::open(guard.realPath.c_str(), kFlags);
}

// One attempt at opening, checking and locking. `retry` is set when the name was given to
// another file while this run waited for the lock.
GuardError tryGuard(GuardedFile& guard, bool& retry) {
  retry = false;
  bool created = false;
  int descriptor = openGuardHandle(guard, created);
  if (descriptor < 0) {
    guard.systemError = errno;
    if (errno == ENOENT)
      return GuardError::missing;
    return errno == ENXIO ? GuardError::notRegular : GuardError::cannotOpen;
  }
  guard.handle = File::adopt(descriptor);
  guard.created = created;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    guard.systemError = errno;
    return GuardError::cannotOpen;
  }
  if (!S_ISREG(status.st_mode))
    return GuardError::notRegular;
  if (guard.options.use == GuardUse::Replace && status.st_nlink > 1)
    return GuardError::hardLinked;
  // A rename needs only the directory's permission; a file its owner made read-only is still
  // refused, as opening it for writing would be.
  if (guard.options.use == GuardUse::Replace && ::access(guard.realPath.c_str(), W_OK) != 0) {
    guard.systemError = errno;
    return GuardError::cannotOpen;
  }
  if (GuardError locked = lockExclusive(descriptor, guard.systemError); locked != GuardError::none)
    return locked;
  struct stat named {};
  if (::stat(guard.realPath.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    retry = true;
    return GuardError::changed;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  if (::fstat(descriptor, &status) != 0) {
    guard.systemError = errno;
    return GuardError::cannotOpen;
  }
  guard.stamp = stampOf(status);
  guard.exists = true;
  return guard.options.watchWriters ? watchForWriters(guard) : GuardError::none;
}

std::string workTag() {
  unsigned char random[kTagDigits / 2] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          static_cast<std::uint64_t>(now.tv_sec);
    std::memcpy(random, &mixed, sizeof random);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag;
  for (unsigned char byte : random) {
    tag += kHex[byte >> 4];
    tag += kHex[byte & 0x0F];
  }
  return tag;
}

// The new file gets what the old one had: permission bits, then owner and group as far as
// this process may give them.
void copyOwnership(int descriptor, const GuardedFile& target) {
  if (!target.exists) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    return;
  }
  const FileStamp& old = target.stamp;
  if (::fchown(descriptor, old.owner, old.group) != 0)
    (void)::fchown(descriptor, static_cast<uid_t>(-1), old.group);
  ::fchmod(descriptor, old.mode);
}

void syncDirectoryOf(const std::string& path) {
  int directory = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

bool exchangeNames(const std::string& first, const std::string& second) {
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

// Whether, after the swap, the old file is still exactly what the run read and nobody opened
// it: a program that looked the name up just before the swap is given the grace to show up.
GuardError checkAfterSwap(GuardedFile& target) {
  if (target.options.watchWriters)
    sleepFor(kSwapGraceNanoseconds);
  if (writerAppeared(target))
    return GuardError::beingWritten;
  struct stat status {};
  if (::fstat(target.handle.descriptor(), &status) != 0 || status.st_size != target.stamp.size ||
      nanosecondsOf(status.st_mtim) != target.stamp.modifiedNs)
    return GuardError::changed;
  return GuardError::none;
}

// For a watched log, the new version is leased as well before it takes the name, so that a
// program opening the name during the commit waits there too, whichever file it finds.
void watchNewVersion(Replacement& replacement, const GuardedFile& target) {
  if (!target.leased)
    return;
  struct stat written {};
  struct stat opened {};
  int descriptor = ::open(replacement.workPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0)
    return;
  File watch = File::adopt(descriptor);
  // The lease needs a file that no descriptor writes to, this run's own included.
  if (::fstat(replacement.file.descriptor(), &written) != 0 || ::fstat(descriptor, &opened) != 0 ||
      written.st_ino != opened.st_ino || written.st_dev != opened.st_dev)
    return;
  ::flock(descriptor, LOCK_EX | LOCK_NB);
  if (!replacement.file.close() || !takeLease(descriptor))
    return;
  holdLease(descriptor);
  replacement.watch = std::move(watch);
}

void releaseWatch(Replacement& replacement) {
  if (replacement.watch.isOpen())
    giveUpLease(replacement.watch.descriptor());
  replacement.watch.close();
}

// Both versions had a program opening them during the commit (two writers at once): the new,
// complete version keeps the name, and the old one, which the other writer is about to write
// to, is kept beside it under a name no sweep takes.
void keepOldVersionBeside(Replacement& replacement, const GuardedFile& target) {
  std::string kept = target.realPath + "." + workTag() + ".kept";
  if (::rename(replacement.workPath.c_str(), kept.c_str()) == 0) {
    replacement.workPath.clear();
    writeStandardError(target.realPath +
                       ": another program opened it while it was replaced; the version it "
                       "opened is kept as " +
                       kept + "\r\n");
  }
}

// Swaps the complete work file with the target, then removes the old file; undoes the swap
// when a writer got to the old file meanwhile.
GuardError swapIntoPlace(Replacement& replacement, GuardedFile& target) {
  if (!exchangeNames(replacement.workPath, target.realPath)) {
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      replacement.systemError = errno;
      return GuardError::commitFailed;
    }
    // No swap on this file system: a plain rename, after the last check.
    if (::rename(replacement.workPath.c_str(), target.realPath.c_str()) != 0) {
      replacement.systemError = errno;
      return GuardError::commitFailed;
    }
    replacement.workPath.clear();
    return GuardError::none;
  }
  GuardError late = checkAfterSwap(target);
  if (late != GuardError::none && replacement.watch.isOpen() &&
      !leaseIntact(replacement.watch.descriptor())) {
    keepOldVersionBeside(replacement, target);
    late = GuardError::none;
  }
  if (late != GuardError::none) {
    // A program waits to write to the old version: it gets its name back.
    if (!exchangeNames(replacement.workPath, target.realPath)) {
      replacement.systemError = errno;
      keepOldVersionBeside(replacement, target);
      return GuardError::none;
    }
    return late;
  }
  // The work name now holds the old file.
  if (!replacement.workPath.empty())
    ::unlink(replacement.workPath.c_str());
  replacement.workPath.clear();
  return GuardError::none;
}

}  // namespace

bool stampOfName(const std::string& path, FileStamp& stamp) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return false;
  stamp = stampOf(status);
  return true;
}

bool stampOfFile(const File& file, FileStamp& stamp) {
  struct stat status {};
  if (::fstat(file.descriptor(), &status) != 0)
    return false;
  stamp = stampOf(status);
  return true;
}

// The work file is locked as soon as it exists: the sweep of another run leaves it alone.
int createWorkFile(const std::string& directory, std::string_view stem, std::string& path) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    path = joinPath(directory, std::string(stem) + "." + workTag() + std::string(kWorkSuffix));
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      ::flock(descriptor, LOCK_EX | LOCK_NB);
      return descriptor;
    }
    if (errno != EEXIST)
      break;
  }
  path.clear();
  return -1;
}

void prepareWorkFile(File& file, const GuardedFile& target) {
  copyOwnership(file.descriptor(), target);
  // The commit syncs the whole work file: have the disk start on it while the tool writes.
  file.startWritebackEvery(kWritebackStep);
}

GuardError guardFile(GuardedFile& guard, const std::string& path, const GuardOptions& options) {
  releaseGuard(guard);
  guard.path = path;
  guard.options = options;
  guard.systemError = 0;
  if (!followLinks(path, guard.realPath)) {
    guard.systemError = errno;
    return GuardError::cannotOpen;
  }
  GuardError error = GuardError::changed;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    bool retry = false;
    error = tryGuard(guard, retry);
    if (error == GuardError::missing && options.use == GuardUse::Replace && options.mayBeMissing) {
      releaseGuard(guard);
      return GuardError::none;
    }
    if (error == GuardError::none)
      return error;
    int systemError = guard.systemError;
    releaseGuard(guard);
    guard.systemError = systemError;
    if (!retry)
      break;
  }
  return error;
}

GuardError checkUnchanged(GuardedFile& guard) {
  if (!guard.exists)
    return GuardError::none;
  if (writerAppeared(guard))
    return GuardError::beingWritten;
  struct stat status {};
  struct stat named {};
  if (::fstat(guard.handle.descriptor(), &status) != 0 ||
      ::stat(guard.realPath.c_str(), &named) != 0 || !sameInode(named, guard.stamp) ||
      status.st_size != guard.stamp.size || nanosecondsOf(status.st_mtim) != guard.stamp.modifiedNs)
    return GuardError::changed;
  return GuardError::none;
}

void releaseGuard(GuardedFile& guard) {
  dropLease(guard);
  if (guard.created && guard.handle.isOpen()) {
    struct stat status {};
    struct stat named {};
    if (::fstat(guard.handle.descriptor(), &status) == 0 && status.st_size == 0 &&
        ::stat(guard.realPath.c_str(), &named) == 0 && named.st_ino == status.st_ino &&
        named.st_dev == status.st_dev)
      ::unlink(guard.realPath.c_str());
  }
  guard.handle.close();
  guard.exists = false;
  guard.created = false;
}

GuardError commitReplacement(Replacement& replacement, GuardedFile& target) {
  if (GuardError synced = syncWorkFile(replacement); synced != GuardError::none)
    return synced;
  if (target.leased) {
    watchNewVersion(replacement, target);
    holdLease(target.handle.descriptor());
  }
  if (GuardError error = checkUnchanged(target); error != GuardError::none) {
    abandonReplacement(replacement);
    return error;
  }
  GuardError error = GuardError::none;
  if (target.exists) {
    error = swapIntoPlace(replacement, target);
  } else if (::renameat2(AT_FDCWD, replacement.workPath.c_str(), AT_FDCWD, target.realPath.c_str(),
                         RENAME_NOREPLACE) == 0) {
    replacement.workPath.clear();
  } else if (errno == EEXIST) {
    // Another run made the file meanwhile: its version is not overwritten unseen.
    error = GuardError::changed;
  } else {
    replacement.systemError = errno;
    error = GuardError::commitFailed;
  }
  if (error != GuardError::none) {
    abandonReplacement(replacement);
    return error;
  }
  // The work file stays open (and locked) until it has its name, so that no sweep can take it.
  replacement.file.close();
  dropLease(target);
  releaseWatch(replacement);
  syncDirectoryOf(target.realPath);
  return GuardError::none;
}

void abandonReplacement(Replacement& replacement) {
  if (!replacement.workPath.empty())
    ::unlink(replacement.workPath.c_str());
  replacement.workPath.clear();
  replacement.file.close();
  // Only once the new version has no name may a program waiting on it go on.
  releaseWatch(replacement);
}

GuardError removeGuardedFile(GuardedFile& guard) {
  if (guard.leased)
    holdLease(guard.handle.descriptor());
  if (GuardError error = checkUnchanged(guard); error != GuardError::none)
    return error;
  // Moved aside first, so that a program that opens the log by its name at this moment either
  // finds no file (and creates a new log) or shows up in the check below.
  std::string aside;
  int descriptor = createWorkFile(directoryOf(guard.realPath), fileNameOf(guard.realPath), aside);
  if (descriptor < 0) {
    guard.systemError = errno;
    return GuardError::commitFailed;
  }
  ::close(descriptor);
  if (::rename(guard.realPath.c_str(), aside.c_str()) != 0) {
    guard.systemError = errno;
    ::unlink(aside.c_str());
    return GuardError::commitFailed;
  }
  if (GuardError late = checkAfterSwap(guard); late != GuardError::none) {
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, guard.realPath.c_str(), RENAME_NOREPLACE) !=
        0) {
      // A new log was started meanwhile; the old one is kept beside it under a name no sweep
      // takes.
      std::string kept = guard.realPath + "." + workTag() + ".kept";
      ::rename(aside.c_str(), kept.c_str());
    }
    return late;
  }
  if (::unlink(aside.c_str()) != 0) {
    guard.systemError = errno;
    ::rename(aside.c_str(), guard.realPath.c_str());
    return GuardError::commitFailed;
  }
  syncDirectoryOf(guard.realPath);
  return GuardError::none;
}

GuardError beginAppend(AppendSession& session, GuardedFile& target, std::int64_t writeAt) {
  session = AppendSession{};
  int descriptor = ::open(target.realPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
    session.systemError = errno;
    if (descriptor >= 0)
      ::close(descriptor);
    return GuardError::cannotOpen;
  }
  session.file = File::adopt(descriptor);
  session.file.startWritebackEvery(kWritebackStep);
  if (!sameInode(status, target.stamp))
    return GuardError::changed;
  return placeAppend(session, status.st_size, writeAt, target.created);
}

GuardError createScratchFile(File& file, const std::string& directory) {
  std::string folder = directory.empty() ? "." : directory;
  int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files on this file system: a unique name, removed at once.
    std::string path;
    descriptor = createWorkFile(folder, "scratch", path);
    if (descriptor >= 0)
      ::unlink(path.c_str());
  }
  return takeScratchFile(file, descriptor);
}

GuardError openRegularInput(File& file, const std::string& path, int* systemError) {
  file.close();
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
    int reason = errno;
    if (systemError != nullptr)
      *systemError = reason;
    if (descriptor >= 0)
      ::close(descriptor);
    return reason == ENOENT ? GuardError::missing : GuardError::cannotOpen;
  }
  file = File::adopt(descriptor);
  if (!S_ISREG(status.st_mode)) {
    file.close();
    return GuardError::notRegular;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return GuardError::none;
}

void sweepStaleWorkFiles(const std::string& directory) {
  std::string folder = directory.empty() ? "." : directory;
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr)
    return;
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  while (struct dirent* entry = ::readdir(entries)) {
    if (!isWorkFileName(entry->d_name))
      continue;
    std::string path = joinPath(folder, entry->d_name);
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
      continue;
    struct stat status {};
    struct stat named {};
    // Only a regular file of this user's, old enough, that no run holds and that still has
    // that name.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid() && now - status.st_mtim.tv_sec >= kStaleAfterSeconds &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_ino == status.st_ino && named.st_dev == status.st_dev)
      ::unlink(path.c_str());
    ::close(descriptor);
  }
  ::closedir(entries);
}

}  // namespace platform
