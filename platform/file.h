// Files as the tools see them: a move-only handle over a POSIX descriptor.
//
// Every read, write, seek, sync and close reports failure to its caller; nothing aborts and
// nothing throws. Writes go straight to write(2), so a fault-injection shim on that symbol sees
// every write a tool makes; buffering, where a tool wants it, lives in the writers of
// buffered_io.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class OpenMode {
  Read,             // existing file, read only
  CreateTruncate,   // create or truncate, write only
  ReadWriteCreate,  // create if missing, never truncate, read and write
  Append,           // create if missing, every write goes to the end
  CreateNew,        // create, failing when the name already exists
};

enum class SeekFrom { Start, End, Current };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens path; false (and a closed handle) on failure. A file that is open is closed first.
  bool open(const std::string& path, OpenMode mode);
  // Wraps an inherited descriptor such as 1 (standard output); it is never closed by the handle.
  static File borrow(int descriptor);

  // Takes over a descriptor the platform layer opened itself; the handle closes it.
  static File adopt(int descriptor);

  bool isOpen() const { return descriptor_ >= 0; }
  // The system's descriptor, for the platform layer's own calls; -1 when closed.
  int descriptor() const { return descriptor_; }

  // Reads up to into.size() bytes: the count read, 0 at the end of the file, -1 on failure.
  // Interrupted and short reads are retried until the span is full or the file ends.
  std::int64_t read(std::span<unsigned char> into);
  // Writes every byte or reports failure.
  bool writeAll(std::span<const unsigned char> bytes);
  bool writeAll(std::string_view bytes);
  // Moves the file position; the new position from the start, or -1.
  std::int64_t seek(std::int64_t offset, SeekFrom from);
  // Length of the file in bytes, or -1.
  std::int64_t size() const;
  // Flushes the file's data to the disk.
  bool sync();
  // From now on, after every `bytes` written, asks the system to start writing the file's
  // data to the disk without waiting for it, so that the sync at the end has little left to
  // do (for a work file that is synced before it takes its name). 0 turns it off.
  void startWritebackEvery(std::uint64_t bytes) { writebackEvery_ = bytes; }
  // Cuts (or extends with zeros) the file to length bytes; the position is not moved.
  bool truncate(std::int64_t length);
  // Closes the file; false when the system reports a failure (a late write error, say).
  bool close();

 private:
  // Starts the writeback when writebackEvery_ bytes were written since the last start.
  void noteWritten(std::size_t bytes);

  int descriptor_ = -1;
  bool owned_ = false;
  std::uint64_t writebackEvery_ = 0;
  std::uint64_t writtenSinceWriteback_ = 0;
};

}  // namespace platform
