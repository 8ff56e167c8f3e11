// Windows side of the safe rewrite: LockFileEx for runs of the suite, share modes for other
// programs writing a log, MoveFileEx with write-through to give a new version the old name.
//
// The guard's handle is opened without FILE_SHARE_WRITE for a log, so that while the run
// works no other program can open the log for writing (a capture's open fails and it
// retries); a log that some program already has open for writing cannot be guarded at all.
// The guard stays open until the run ends, through the commit: no writer gets in at the last
// moment. The lock is one byte far beyond any file's end, so that it keeps other runs out
// without blocking anyone's reads (Windows locks are mandatory for the bytes they cover).
//
// The system moves no file over one that is still open, even by handles that share deletion
// (the guard, an input the tool still reads). So a commit renames the old file aside (which
// open handles that share deletion allow), gives the work file the name, and deletes the old
// file, which goes when its last handle closes. A program that creates the name in the
// moment between finds its file kept: the old version then stays beside it as
// "<name>.<tag>.kept" and nothing is lost.
#include "platform/safe_rewrite.h"

#include <io.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/filesystem.h"
#include "platform/rewrite_common.h"
#include "platform/system.h"
#include "platform/win32/windows_handles.h"

namespace platform {

namespace {

using win32::handleOf;
using win32::kShareAll;

constexpr int kLockWaitMilliseconds = 3000;
constexpr int kLockPollMilliseconds = 20;
constexpr int kCreateAttempts = 16;
// A work file younger than this may belong to a run that is still writing it.
constexpr std::int64_t kStaleAfterSeconds = 10;
// The locked byte: far beyond the end of any log.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
std::int64_t nanosecondsOf(const FILETIME& time) {
  constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000LL;
  std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (ticks - kTicksFrom1601To1970) * 100;
}

bool informationOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information) {
  if (::GetFileInformationByHandle(handle, &information))
    return true;
  win32::setErrnoFromLastError();
  return false;
}

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& information) {
  FileStamp stamp;
  stamp.device = information.dwVolumeSerialNumber;
  stamp.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  stamp.size =
      (static_cast<std::int64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  stamp.modifiedNs = nanosecondsOf(information.ftLastWriteTime);
  stamp.links = information.nNumberOfLinks;
  return stamp;
}

// Takes the lock, waiting a few seconds at most for another run to finish.
GuardError lockExclusive(HANDLE handle, int& systemError) {
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    OVERLAPPED where{};
    where.Offset = kLockOffsetLow;
    where.OffsetHigh = kLockOffsetHigh;
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
      return GuardError::none;
    DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      win32::setErrnoFrom(error);
      systemError = errno;
      return GuardError::cannotLock;
    }
    if (waited >= kLockWaitMilliseconds)
      return GuardError::busy;
    ::Sleep(kLockPollMilliseconds);
  }
}

// Read access; a log shares no writing, so that nobody can start writing to it while the run
// works, and a file somebody already writes cannot be opened this way. Deletion is shared, so
// that the commit can rename the file aside while the guard holds it; a program that renames
// or deletes it meanwhile is seen by checkUnchanged.
DWORD guardShareMode(const GuardedFile& guard) {
  DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  return guard.options.watchWriters ? share : share | FILE_SHARE_WRITE;
}

GuardError openFailure(GuardedFile& guard, DWORD error) {
  win32::setErrnoFrom(error);
  guard.systemError = errno;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return GuardError::missing;
  if (error == ERROR_SHARING_VIOLATION)
    return guard.options.watchWriters ? GuardError::beingWritten : GuardError::busy;
  return GuardError::cannotOpen;
}

GuardError openGuardHandle(GuardedFile& guard, HANDLE& handle) {
  DWORD share = guardShareMode(guard);
  guard.created = false;
  if (guard.options.use == GuardUse::Append) {
    handle = ::CreateFileA(guard.realPath.c_str(), GENERIC_READ, share, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      guard.created = true;
      return GuardError::none;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS)
      return openFailure(guard, ::GetLastError());
  }
  handle = ::CreateFileA(guard.realPath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return openFailure(guard, ::GetLastError());
  return GuardError::none;
}

GuardError tryGuard(GuardedFile& guard) {
  DWORD attributes = ::GetFileAttributesA(guard.realPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return GuardError::notRegular;
  if (guard.options.use == GuardUse::Replace && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    guard.systemError = EACCES;
    return GuardError::cannotOpen;
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (GuardError opened = openGuardHandle(guard, handle); opened != GuardError::none)
    return opened;
  int descriptor = win32::descriptorFor(handle, true);
  if (descriptor < 0) {
    guard.systemError = errno;
    return GuardError::cannotOpen;
  }
  guard.handle = File::adopt(descriptor);
  if (::GetFileType(handle) != FILE_TYPE_DISK)
    return GuardError::notRegular;
  if (GuardError locked = lockExclusive(handle, guard.systemError); locked != GuardError::none)
    return locked;
  if (!stampOfFile(guard.handle, guard.stamp)) {
    guard.systemError = errno;
    return GuardError::cannotOpen;
  }
  if (guard.options.use == GuardUse::Replace && guard.stamp.links > 1)
    return GuardError::hardLinked;
  guard.exists = true;
  return GuardError::none;
}

// A number unique enough for a work-file name; CREATE_NEW catches the rare repeat.
std::string workTag() {
  static std::uint64_t counter = 0;
  LARGE_INTEGER ticks{};
  ::QueryPerformanceCounter(&ticks);
  std::uint64_t mixed = static_cast<std::uint64_t>(ticks.QuadPart) ^
                        (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                        (++counter * 0x9E3779B97F4A7C15ULL);
  mixed ^= mixed >> 31;
  mixed *= 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 29;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag;
  for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(mixed >> shift) & 0x0F];
  return tag;
}

// Creates "<stem>.<tag>.work~" in directory, new, with the given attributes and flags; held
// open without FILE_SHARE_DELETE, so that no sweep of another run can delete it while it is
// written. -1 with errno on failure.
int createWorkFileWith(const std::string& directory, std::string_view stem, std::string& path,
                       DWORD flags) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    path = joinPath(directory, std::string(stem) + "." + workTag() + std::string(kWorkSuffix));
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return win32::descriptorFor(handle, false);
    DWORD error = ::GetLastError();
    win32::setErrnoFrom(error);
    if (error != ERROR_FILE_EXISTS)
      break;
  }
  path.clear();
  return -1;
}

// Gives the complete, closed work file the target's name: the old file is renamed aside,
// the work file takes the name, the old file is deleted (it goes when the guard and the
// tool's inputs close). When another program created the name in between, the old version
// is kept beside it and the commit fails: nothing it or the run wrote is lost.
GuardError moveIntoPlace(Replacement& replacement, GuardedFile& target) {
  std::string aside = target.realPath + "." + workTag() + ".kept";
  if (!::MoveFileExA(target.realPath.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
    win32::setErrnoFromLastError();
    replacement.systemError = errno;
    return GuardError::commitFailed;
  }
  if (!::MoveFileExA(replacement.workPath.c_str(), target.realPath.c_str(),
                     MOVEFILE_WRITE_THROUGH)) {
    DWORD error = ::GetLastError();
    win32::setErrnoFrom(error);
    replacement.systemError = errno;
    if (::MoveFileExA(aside.c_str(), target.realPath.c_str(), MOVEFILE_WRITE_THROUGH))
      return GuardError::commitFailed;
    writeStandardError(target.realPath +
                       ": another program created it while it was replaced; the old version "
                       "is kept as " +
                       aside + "\r\n");
    return GuardError::beingWritten;
  }
  replacement.workPath.clear();
  ::DeleteFileA(aside.c_str());
  return GuardError::none;
}

}  // namespace

// What the file under a name is now, read through a handle that asks for no access.
bool stampOfName(const std::string& path, FileStamp& stamp) {
  HANDLE handle = win32::openHandle(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION information{};
  bool known = informationOf(handle, information);
  ::CloseHandle(handle);
  if (known)
    stamp = stampOf(information);
  return known;
}

bool stampOfFile(const File& file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION information{};
  HANDLE handle = handleOf(file.descriptor());
  if (handle == INVALID_HANDLE_VALUE || !informationOf(handle, information))
    return false;
  stamp = stampOf(information);
  return true;
}

int createWorkFile(const std::string& directory, std::string_view stem, std::string& path) {
  return createWorkFileWith(directory, stem, path, FILE_ATTRIBUTE_NORMAL);
}

// Nothing to give: a new file takes the permissions its directory passes on, and the system
// writes its data back on its own.
void prepareWorkFile(File&, const GuardedFile&) {}

GuardError guardFile(GuardedFile& guard, const std::string& path, const GuardOptions& options) {
  releaseGuard(guard);
  guard.path = path;
  guard.realPath = path;
  guard.options = options;
  guard.systemError = 0;
  GuardError error = tryGuard(guard);
  if (error == GuardError::missing && options.use == GuardUse::Replace && options.mayBeMissing) {
    releaseGuard(guard);
    return GuardError::none;
  }
  if (error != GuardError::none) {
    int systemError = guard.systemError;
    releaseGuard(guard);
    guard.systemError = systemError;
  }
  return error;
}

GuardError checkUnchanged(GuardedFile& guard) {
  if (!guard.exists)
    return GuardError::none;
  FileStamp now;
  FileStamp named;
  if (!guard.handle.isOpen() || !stampOfFile(guard.handle, now) ||
      !stampOfName(guard.realPath, named) || !sameIdentity(named, guard.stamp) ||
      now.size != guard.stamp.size || now.modifiedNs != guard.stamp.modifiedNs)
    return GuardError::changed;
  return GuardError::none;
}

void releaseGuard(GuardedFile& guard) {
  bool removeEmpty =
      guard.exists && guard.created && guard.handle.isOpen() && guard.handle.size() == 0;
  guard.handle.close();
  if (removeEmpty)
    ::DeleteFileA(guard.realPath.c_str());
  guard.exists = false;
  guard.created = false;
  guard.leased = false;
}

GuardError commitReplacement(Replacement& replacement, GuardedFile& target) {
  if (GuardError synced = syncWorkFile(replacement); synced != GuardError::none)
    return synced;
  if (GuardError error = checkUnchanged(target); error != GuardError::none) {
    abandonReplacement(replacement);
    return error;
  }
  if (!replacement.file.close()) {
    replacement.systemError = errno;
    abandonReplacement(replacement);
    return GuardError::writeFailed;
  }
  if (!target.exists) {
    // A missing output: the name is taken only when nobody made the file meanwhile.
    if (!::MoveFileExA(replacement.workPath.c_str(), target.realPath.c_str(),
                       MOVEFILE_WRITE_THROUGH)) {
      DWORD error = ::GetLastError();
      win32::setErrnoFrom(error);
      replacement.systemError = errno;
      abandonReplacement(replacement);
      return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? GuardError::changed
                                                                         : GuardError::commitFailed;
    }
    replacement.workPath.clear();
    return GuardError::none;
  }
  if (GuardError error = moveIntoPlace(replacement, target); error != GuardError::none) {
    abandonReplacement(replacement);
    return error;
  }
  // The guard holds the old file, deleted; the name is the new version's.
  target.exists = false;
  return GuardError::none;
}

void abandonReplacement(Replacement& replacement) {
  replacement.file.close();
  if (!replacement.workPath.empty())
    ::DeleteFileA(replacement.workPath.c_str());
  replacement.workPath.clear();
  replacement.watch.close();
}

GuardError removeGuardedFile(GuardedFile& guard) {
  if (GuardError error = checkUnchanged(guard); error != GuardError::none)
    return error;
  // The guard shares deletion: the file goes from the directory when its last handle closes.
  guard.exists = false;
  if (!::DeleteFileA(guard.realPath.c_str())) {
    win32::setErrnoFromLastError();
    guard.systemError = errno;
    return GuardError::commitFailed;
  }
  return GuardError::none;
}

GuardError beginAppend(AppendSession& session, GuardedFile& target, std::int64_t writeAt) {
  session = AppendSession{};
  HANDLE handle =
      win32::openHandle(target.realPath, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  int descriptor = handle == INVALID_HANDLE_VALUE ? -1 : win32::descriptorFor(handle, false);
  if (descriptor < 0) {
    session.systemError = errno;
    return GuardError::cannotOpen;
  }
  session.file = File::adopt(descriptor);
  FileStamp stamp;
  if (!stampOfFile(session.file, stamp)) {
    session.systemError = errno;
    return GuardError::cannotOpen;
  }
  if (!sameIdentity(stamp, target.stamp))
    return GuardError::changed;
  return placeAppend(session, stamp.size, writeAt, target.created);
}

GuardError createScratchFile(File& file, const std::string& directory) {
  std::string folder = directory.empty() ? "." : directory;
  std::string path;
  // The system deletes the file when its last handle closes, however the run ends.
  int descriptor = createWorkFileWith(folder, "scratch", path,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  return takeScratchFile(file, descriptor);
}

GuardError openRegularInput(File& file, const std::string& path, int* systemError) {
  file.close();
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return GuardError::notRegular;
  if (!file.open(path, OpenMode::Read)) {
    int reason = errno;
    if (systemError != nullptr)
      *systemError = reason;
    return reason == ENOENT ? GuardError::missing : GuardError::cannotOpen;
  }
  if (::GetFileType(handleOf(file.descriptor())) != FILE_TYPE_DISK) {
    file.close();
    return GuardError::notRegular;
  }
  return GuardError::none;
}

void sweepStaleWorkFiles(const std::string& directory) {
  std::string folder = directory.empty() ? "." : directory;
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA(joinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  std::int64_t now = nanosecondsOf(nowTime);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !isWorkFileName(found.cFileName))
      continue;
    std::int64_t age = now - nanosecondsOf(found.ftLastWriteTime);
    // A work file that a run holds open cannot be deleted (it shares no deletion).
    if (age >= kStaleAfterSeconds * 1'000'000'000LL)
      ::DeleteFileA(joinPath(folder, found.cFileName).c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

}  // namespace platform
