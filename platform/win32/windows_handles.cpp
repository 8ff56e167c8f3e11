// Descriptors over Win32 handles, and system error codes as errno values.
#include "platform/win32/windows_handles.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

namespace platform::win32 {

HANDLE handleOf(int descriptor) {
  // A negative descriptor, such as the -1 of a failed open, is answered here and never reaches the
  // runtime's check of its argument.
  if (descriptor < 0)
    return INVALID_HANDLE_VALUE;
  std::intptr_t handle = ::_get_osfhandle(descriptor);
  // The runtime answers -1 for a bad descriptor and -2 for a standard one with no stream behind
  // it; both become one value, so callers need a single test.
  return handle == -1 || handle == -2 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

int descriptorFor(HANDLE handle, bool readOnly) {
  int flags = _O_BINARY | _O_NOINHERIT | (readOnly ? _O_RDONLY : 0);
  int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags);
  // The runtime takes ownership only on success, so the handle is closed here; the caller must not
  // close it in either case.
  if (descriptor < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return descriptor;
}

void setErrnoFrom(DWORD systemError) {
  switch (systemError) {
    case ERROR_SUCCESS:
      errno = 0;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      errno = ENOENT;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    // A file that another open refuses to share gives the same errno as a denied permission.
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      errno = EMFILE;
      break;
    case ERROR_INVALID_HANDLE:
      errno = EBADF;
      break;
    case ERROR_DIRECTORY:
      errno = ENOTDIR;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    case ERROR_NOT_SAME_DEVICE:
      errno = EXDEV;
      break;
    case ERROR_DIR_NOT_EMPTY:
      errno = ENOTEMPTY;
      break;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_NEGATIVE_SEEK:
      errno = EINVAL;
      break;
    // An unlisted code still gives a nonzero errno, never a stale one.
    default:
      errno = EIO;
      break;
  }
}

// Call this straight after the failing call, since a later system call may replace the thread's
// last error.
void setErrnoFromLastError() {
  setErrnoFrom(::GetLastError());
}

HANDLE openHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags) {
  // The null security attributes keep child processes from inheriting the handle.
  HANDLE handle =
      ::CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    setErrnoFromLastError();
  return handle;
}

}  // namespace platform::win32
