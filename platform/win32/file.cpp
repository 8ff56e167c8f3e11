// Windows implementation of the file handle: CreateFile, ReadFile, WriteFile,
// SetFilePointerEx, GetFileSizeEx, FlushFileBuffers, with 64-bit offsets and no text mode.
#include "platform/file.h"

#include <io.h>

#include <cerrno>
#include <limits>

#include "platform/descriptor_close.h"
#include "platform/win32/windows_handles.h"

namespace platform {

namespace {

using win32::handleOf;

struct OpenRequest {
  DWORD access;
  DWORD disposition;
};

// An append handle has FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write
// at the end, as O_APPEND does.
OpenRequest requestFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return {GENERIC_READ, OPEN_EXISTING};
    case OpenMode::CreateTruncate:
      return {GENERIC_WRITE, CREATE_ALWAYS};
    case OpenMode::ReadWriteCreate:
      return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
    case OpenMode::Append:
      return {FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_ALWAYS};
    case OpenMode::CreateNew:
      return {GENERIC_WRITE, CREATE_NEW};
  }
  return {GENERIC_READ, OPEN_EXISTING};
}

// The most one ReadFile or WriteFile call moves.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

bool File::open(const std::string& path, OpenMode mode) {
  close();
  OpenRequest request = requestFor(mode);
  HANDLE handle = win32::openHandle(path, request.access, win32::kShareAll, request.disposition);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  int descriptor = win32::descriptorFor(handle, mode == OpenMode::Read);
  if (descriptor < 0)
    return false;
  descriptor_ = descriptor;
  owned_ = true;
  return true;
}

std::int64_t File::read(std::span<unsigned char> into) {
  HANDLE handle = handleOf(descriptor_);
  if (handle == INVALID_HANDLE_VALUE)
    return -1;
  std::size_t total = 0;
  while (total < into.size()) {
    DWORD wanted = static_cast<DWORD>(std::min(into.size() - total, kMaxTransfer));
    DWORD got = 0;
    if (!::ReadFile(handle, into.data() + total, wanted, &got, nullptr)) {
      DWORD error = ::GetLastError();
      // The writer of a pipe has closed it: the end of the input.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        break;
      win32::setErrnoFrom(error);
      return -1;
    }
    if (got == 0)
      break;
    total += got;
  }
  return static_cast<std::int64_t>(total);
}

bool File::writeAll(std::span<const unsigned char> bytes) {
  HANDLE handle = handleOf(descriptor_);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
    DWORD put = 0;
    if (!::WriteFile(handle, bytes.data() + done, wanted, &put, nullptr)) {
      win32::setErrnoFromLastError();
      return false;
    }
    if (put == 0) {
      errno = EIO;
      return false;
    }
    done += put;
  }
  noteWritten(bytes.size());
  return true;
}

// Windows writes the data back on its own; FlushFileBuffers at the end waits for what is left.
void File::noteWritten(std::size_t bytes) {
  writtenSinceWriteback_ += bytes;
  if (writtenSinceWriteback_ >= writebackEvery_)
    writtenSinceWriteback_ = 0;
}

std::int64_t File::seek(std::int64_t offset, SeekFrom from) {
  HANDLE handle = handleOf(descriptor_);
  if (handle == INVALID_HANDLE_VALUE)
    return -1;
  DWORD method = from == SeekFrom::Start ? FILE_BEGIN
                 : from == SeekFrom::End ? FILE_END
                                         : FILE_CURRENT;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER reached{};
  if (!::SetFilePointerEx(handle, distance, &reached, method)) {
    win32::setErrnoFromLastError();
    return -1;
  }
  return static_cast<std::int64_t>(reached.QuadPart);
}

std::int64_t File::size() const {
  HANDLE handle = handleOf(descriptor_);
  LARGE_INTEGER length{};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(handle, &length)) {
    win32::setErrnoFromLastError();
    return -1;
  }
  return static_cast<std::int64_t>(length.QuadPart);
}

bool File::sync() {
  HANDLE handle = handleOf(descriptor_);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  // A console or a pipe has nothing to bring to a disk.
  if (::GetFileType(handle) != FILE_TYPE_DISK)
    return true;
  if (!::FlushFileBuffers(handle)) {
    win32::setErrnoFromLastError();
    return false;
  }
  return true;
}

bool File::truncate(std::int64_t length) {
  HANDLE handle = handleOf(descriptor_);
  if (handle == INVALID_HANDLE_VALUE || length < 0)
    return false;
  std::int64_t position = seek(0, SeekFrom::Current);
  if (position < 0 || seek(length, SeekFrom::Start) != length)
    return false;
  bool cut = ::SetEndOfFile(handle) != 0;
  if (!cut)
    win32::setErrnoFromLastError();
  return seek(position, SeekFrom::Start) == position && cut;
}

bool closeDescriptor(int descriptor) {
  return ::_close(descriptor) == 0;
}

}  // namespace platform
