// A buffered binary writer over a File (text-mode reading is platform/text_lines.h).
//
// Errors are sticky: once a write fails, every later write and flush reports failure too, so
// a caller may test once at the end (flush) and still never pass a failed write as success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace platform {

class BufferedWriter {
 public:
  explicit BufferedWriter(File& file, std::size_t capacity = 65536);
  ~BufferedWriter() = default;
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  bool put(std::span<const unsigned char> bytes);
  bool put(std::string_view bytes);
  bool putByte(unsigned char byte);
  // Writes out what is buffered; false when this or any earlier write failed.
  bool flush();
  bool failed() const { return failed_; }
  // The errno of the write that failed first (0 while none has): later writes fail without
  // calling the system, so its reason is kept here.
  int systemError() const { return systemError_; }
  // Bytes accepted so far (buffered or written).
  std::uint64_t written() const { return written_; }

 private:
  File& file_;
  std::vector<unsigned char> buffer_;
  std::size_t capacity_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
  int systemError_ = 0;

  void noteFailedWrite();
};

}  // namespace platform
