// Buffered binary and text-mode streams.
#include "platform/buffered_io.h"

#include <algorithm>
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

// Reads the next block; a 0x1A byte in it ends the text there.
bool TextReader::refill() {
  fill_ = position_ = 0;
  if (atEnd_)
    return false;
  std::int64_t got = file_.read(buffer_);
  if (got <= 0) {
    failed_ = got < 0;
    atEnd_ = true;
    return false;
  }
  fill_ = static_cast<std::size_t>(got);
  if (const void* mark = std::memchr(buffer_.data(), 0x1A, fill_)) {
    fill_ = static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - buffer_.data());
    atEnd_ = true;
  }
  return fill_ > 0;
}

int TextReader::get() {
  int byte = getRaw();
  if (byte == '\r' && (position_ < fill_ || refill()) && buffer_[position_] == '\n') {
    return takeBuffered();
  }
  return byte;
}

bool TextReader::getLine(std::string& line, std::uint64_t& rawBytes) {
  line.clear();
  std::uint64_t before = consumed_;
  while (position_ < fill_ || refill()) {
    const unsigned char* start = buffer_.data() + position_;
    std::size_t available = fill_ - position_;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t take = lf != nullptr
                           ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - start)
                           : available;
    line.append(reinterpret_cast<const char*>(start), take);
    position_ += take;
    consumed_ += take;
    if (lf != nullptr) {
      takeBuffered();
      // CR LF reads as LF; the CR may have ended the block before.
      if (!line.empty() && line.back() == '\r') {
        line.back() = '\n';
      } else {
        line.push_back('\n');
      }
      break;
    }
  }
  rawBytes = consumed_ - before;
  return !line.empty();
}

}  // namespace platform
