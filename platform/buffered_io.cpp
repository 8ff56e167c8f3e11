// Buffered binary and text-mode streams.
#include "platform/buffered_io.h"

#include <algorithm>

namespace platform {

BufferedWriter::BufferedWriter(File& file, std::size_t capacity)
    : file_(file), capacity_(capacity == 0 ? 1 : capacity) {
  buffer_.reserve(capacity_);
}

bool BufferedWriter::put(std::span<const unsigned char> bytes) {
  if (failed_)
    return false;
  written_ += bytes.size();
  if (buffer_.size() + bytes.size() > capacity_) {
    if (!flush())
      return false;
    if (bytes.size() >= capacity_) {
      if (!file_.writeAll(bytes))
        failed_ = true;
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

bool BufferedWriter::flush() {
  if (failed_)
    return false;
  if (!buffer_.empty()) {
    if (!file_.writeAll(buffer_))
      failed_ = true;
    buffer_.clear();
  }
  return !failed_;
}

bool TextWriter::put(std::span<const unsigned char> bytes) {
  static constexpr unsigned char kCrLf[] = {'\r', '\n'};
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n')
      continue;
    out_.put(bytes.subspan(start, i - start));
    out_.put(kCrLf);
    start = i + 1;
  }
  out_.put(bytes.subspan(start));
  return !out_.failed();
}

bool TextWriter::put(std::string_view text) {
  return put(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

TextReader::TextReader(File& file, std::size_t capacity)
    : file_(file), buffer_(std::max<std::size_t>(capacity, 16)) {}

bool TextReader::refill() {
  if (atEnd_)
    return false;
  std::int64_t got = file_.read(buffer_);
  if (got <= 0) {
    if (got < 0)
      failed_ = true;
    atEnd_ = true;
    fill_ = position_ = 0;
    return false;
  }
  fill_ = static_cast<std::size_t>(got);
  position_ = 0;
  return true;
}

int TextReader::peekRaw() {
  if (position_ >= fill_ && !refill())
    return -1;
  int byte = buffer_[position_];
  if (byte == 0x1A) {
    atEnd_ = true;
    fill_ = position_ = 0;
    return -1;
  }
  return byte;
}

int TextReader::takeRaw() {
  int byte = peekRaw();
  if (byte >= 0) {
    ++position_;
    ++consumed_;
  }
  return byte;
}

int TextReader::get() {
  int byte = takeRaw();
  if (byte == '\r' && peekRaw() == '\n')
    return takeRaw();
  return byte;
}

bool TextReader::getLine(std::string& line, std::uint64_t& rawBytes) {
  line.clear();
  std::uint64_t before = consumed_;
  for (;;) {
    int byte = get();
    if (byte < 0)
      break;
    line.push_back(static_cast<char>(byte));
    if (byte == '\n')
      break;
  }
  rawBytes = consumed_ - before;
  return !line.empty();
}

}  // namespace platform
