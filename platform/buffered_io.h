// Buffered streams over a File: a binary writer, and the DOS text mode of the original
// runtime (reading turns CR LF into LF and stops at the end-of-file mark 0x1A; writing turns
// every LF into CR LF).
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
  // Bytes accepted so far (buffered or written).
  std::uint64_t written() const { return written_; }

 private:
  File& file_;
  std::vector<unsigned char> buffer_;
  std::size_t capacity_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

// Text-mode output: each LF is written as CR LF; every other byte as it is.
class TextWriter {
 public:
  explicit TextWriter(File& file, std::size_t capacity = 65536) : out_(file, capacity) {}
  bool put(std::string_view text);
  bool put(std::span<const unsigned char> bytes);
  bool flush() { return out_.flush(); }
  bool failed() const { return out_.failed(); }

 private:
  BufferedWriter out_;
};

// Text-mode input, as the DOS runtime reads a file opened in text mode.
class TextReader {
 public:
  explicit TextReader(File& file, std::size_t capacity = 65536);

  // The next byte after translation, or -1 at the end (the end of the file, or a 0x1A byte).
  int get();
  // The next byte as the file holds it (a CR LF stays two bytes), or -1 at the end.
  int getRaw() { return position_ < fill_ || refill() ? takeBuffered() : -1; }
  // The next line with its LF (translated from CR LF), of any length; false when nothing is
  // left. rawBytes receives the number of bytes the line takes in the file, its CR LF counted
  // as two.
  bool getLine(std::string& line, std::uint64_t& rawBytes);
  // True after a read failure (as opposed to the end of the file).
  bool failed() const { return failed_; }
  // File bytes consumed so far.
  std::uint64_t consumed() const { return consumed_; }

 private:
  int takeBuffered() {
    ++consumed_;
    return buffer_[position_++];
  }
  bool refill();

  File& file_;
  std::vector<unsigned char> buffer_;
  std::size_t fill_ = 0;  // bytes of the buffer before the end of the file or a 0x1A byte
  std::size_t position_ = 0;
  std::uint64_t consumed_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace platform
