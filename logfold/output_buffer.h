// The output buffer of the files logfold writes (the archive, the work file, the new
// configuration file): bytes gather in memory and are written out whenever 14336 or more are
// waiting, and once more at the end. Once a file has taken a megabyte, the buffer grows to
// 256 KiB and a long run of bytes (a block of unchanged lines of the log) is written as it is,
// after what was waiting: a large file is written in a few hundred writes a hundred megabytes.
// The size of the buffer decides only how the bytes are cut into writes, never which bytes
// are written. A failed write is sticky: every
// later put and the final flush report it, so a caller may test once and still never pass a
// failed write as success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/file.h"

inline constexpr std::size_t kOutputBufferSize = 14336;
// After this many bytes, the buffer holds kLargeOutputBuffer bytes, and runs of at least
// kDirectWriteAt bytes go to the file without a copy into the buffer.
inline constexpr std::uint64_t kLargeOutputAfter = 1024 * 1024;
inline constexpr std::size_t kLargeOutputBuffer = 256 * 1024;
inline constexpr std::size_t kDirectWriteAt = 64 * 1024;

struct OutputBuffer {
  explicit OutputBuffer(platform::File& target) : file(target), bytes(kOutputBufferSize) {}

  platform::File& file;
  std::vector<unsigned char> bytes;
  std::size_t used = 0;       // bytes waiting in the buffer
  std::uint64_t written = 0;  // bytes accepted so far, buffered or written
  bool failed = false;
  // Counts the bytes without writing them (file is then never touched): a dry run counts
  // exactly what the real run's writes would put into the file.
  bool countOnly = false;
};

// Adds bytes; false once a write has failed.
bool putBytes(OutputBuffer& out, std::span<const unsigned char> bytes);
bool putBytes(OutputBuffer& out, std::string_view bytes);
// Adds CR LF.
bool putLineEnd(OutputBuffer& out);
// Writes out what is waiting; false when this or any earlier write failed.
bool flushOutput(OutputBuffer& out);
