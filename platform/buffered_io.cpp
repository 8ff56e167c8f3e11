// The buffered binary writer.
#include "platform/buffered_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

BufferedWriter::BufferedWriter(File& file, std::size_t capacity)
    : file_(file), capacity_(capacity == 0 ? 1 : capacity) {
  buffer_.reserve(capacity_);
}

bool BufferedWriter::put(std::span<const unsigned char> bytes) {
  if (failed_)
    return false;
  written_ += bytes.size();
  // Bytes that would overfill the buffer force a flush first, which keeps the output in order.
  // With capacity 10 and 8 bytes held, 5 more flush the 8 and are then buffered, while 12 more
  // flush the 8 and go straight to the file.
  if (buffer_.size() + bytes.size() > capacity_) {
    if (!flush())
      return false;
    if (bytes.size() >= capacity_) {
      if (!file_.writeAll(bytes))
        noteFailedWrite();
      return !failed_;
    }
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool BufferedWriter::put(std::string_view bytes) {
  return put(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

bool BufferedWriter::putByte(unsigned char byte) {
  return put(std::span(&byte, 1));
}

// Must run right after the failed write, before another call can change errno. The failed_ tests
// in put and flush keep a later failure from replacing the first reason.
void BufferedWriter::noteFailedWrite() {
  failed_ = true;
  systemError_ = errno;
}

bool BufferedWriter::flush() {
  if (failed_)
    return false;
  if (!buffer_.empty()) {
    if (!file_.writeAll(buffer_))
      noteFailedWrite();
    buffer_.clear();
  }
  return !failed_;
}

}  // namespace platform
