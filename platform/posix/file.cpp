// POSIX implementation of the file handle.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_close.h"
#include "platform/posix/descriptor_writes.h"
#include "platform/terminal_route.h"

namespace platform {

namespace {

// Wraps one POSIX descriptor for reading, writing, seeking, sizing, syncing and truncating. A
// negative descriptor_ means no file is open, and the operations that check it then answer -1 or
// false without a system call. Written bytes go either through the terminal conversion or straight
// to the descriptor, and only the latter count towards the early writeback.
int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return O_RDONLY;
    case OpenMode::CreateTruncate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::ReadWriteCreate:
      return O_RDWR | O_CREAT;
    case OpenMode::Append:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::CreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

bool File::open(const std::string& path, OpenMode mode) {
  // The old file is given up before the new one is tried, so a failed open does not bring it back.
  close();
  int descriptor;
  do {
    // The process umask still takes bits off 0666; O_CLOEXEC keeps the descriptor out of programs
    // started by exec.
    descriptor = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0)
    return false;
  descriptor_ = descriptor;
  owned_ = true;
  return true;
}

std::int64_t File::read(std::span<unsigned char> into) {
  if (descriptor_ < 0)
    return -1;
  std::size_t total = 0;
  // Loops because a pipe or terminal may hand over less than asked: 60 bytes, then 40, fill a span
  // of 100. A result short of the span therefore means the end of input was reached. An error
  // after some bytes still gives -1, though the file position has moved.
  while (total < into.size()) {
    ssize_t got = ::read(descriptor_, into.data() + total, into.size() - total);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    if (got == 0)
      break;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(total);
}

bool File::writeAll(std::span<const unsigned char> bytes) {
  if (descriptor_ < 0)
    return false;
  // A borrowed standard output or error that is a terminal gets its text converted.
  if (!owned_ && terminal_route::routesDescriptor(descriptor_))
    return terminal_route::writeConverted(descriptor_, bytes);
  if (!posix::writeEveryByte(descriptor_, bytes.data(), bytes.size()))
    return false;
  noteWritten(bytes.size());
  return true;
}

// sync_file_range with only SYNC_FILE_RANGE_WRITE starts the writeback of the file's dirty
// pages and returns; a failure here changes nothing (the sync at the end reports any).
void File::noteWritten(std::size_t bytes) {
  if (writebackEvery_ == 0)
    return;
  writtenSinceWriteback_ += bytes;
  if (writtenSinceWriteback_ < writebackEvery_)
    return;
  // Starts again from zero and drops the excess: with a step of 8 MiB, writes of 3 MiB trigger at
  // 9, and the next round needs a full 8 again.
  writtenSinceWriteback_ = 0;
#if defined(__linux__)
  (void)::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

std::int64_t File::seek(std::int64_t offset, SeekFrom from) {
  if (descriptor_ < 0)
    return -1;
  int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::End ? SEEK_END : SEEK_CUR;
  off_t reached = ::lseek(descriptor_, static_cast<off_t>(offset), whence);
  return reached < 0 ? -1 : static_cast<std::int64_t>(reached);
}

std::int64_t File::size() const {
  if (descriptor_ < 0)
    return -1;
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0)
    return -1;
  return static_cast<std::int64_t>(status.st_size);
}

bool File::sync() {
  if (descriptor_ < 0)
    return false;
  return ::fsync(descriptor_) == 0;
}

bool File::truncate(std::int64_t length) {
  if (descriptor_ < 0 || length < 0)
    return false;
  // ftruncate leaves the file position where it was, so a caller that writes next may have to seek
  // first.
  int result;
  do {
    result = ::ftruncate(descriptor_, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool closeDescriptor(int descriptor) {
  return ::close(descriptor) == 0;
}

}  // namespace platform
