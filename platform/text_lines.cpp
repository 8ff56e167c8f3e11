// The text-mode line reader.
#include "platform/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace platform {

namespace {

constexpr char kEndOfFileMark = 0x1A;

}  // namespace

TextLineReader::TextLineReader(File& input, std::size_t capacity)
    : file_(input), buffer_(std::max<std::size_t>(capacity, 16)) {}

// Reads the next block; a 0x1A byte in it ends the text there.
bool TextLineReader::refill() {
  fill_ = position_ = 0;
  if (atEnd_)
    return false;
  std::int64_t got =
      file_.read(std::span(reinterpret_cast<unsigned char*>(buffer_.data()), buffer_.size()));
  if (got <= 0) {
    if (got < 0) {
      // errno is taken right after the read that failed: nothing calls the system in between.
      systemError = errno;
      failed_ = true;
    }
    atEnd_ = true;
    return false;
  }
  fill_ = static_cast<std::size_t>(got);
  if (const void* mark = std::memchr(buffer_.data(), kEndOfFileMark, fill_)) {
    fill_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
    atEnd_ = true;
  }
  return fill_ > 0;
}

// The line from position_ through the LF at `lineFeed` of the buffer, CR LF read as LF: a view
// of the buffer, or of the joined string when the line began in a block before.
std::string_view TextLineReader::takeLineEndingAt(std::size_t lineFeed) {
  char* start = buffer_.data() + position_;
  std::size_t length = lineFeed + 1 - position_;
  position_ = lineFeed + 1;
  if (joined_.empty()) {
    if (length >= 2 && start[length - 2] == '\r') {
      start[length - 2] = '\n';
      --length;
    }
    return std::string_view(start, length);
  }
  joined_.append(start, length);
  // The CR may have ended the block before.
  if (joined_.size() >= 2 && joined_[joined_.size() - 2] == '\r') {
    joined_.pop_back();
    joined_.back() = '\n';
  }
  return joined_;
}

bool TextLineReader::nextView(std::string_view& line) {
  joined_.clear();
  while (position_ < fill_ || refill()) {
    const char* start = buffer_.data() + position_;
    const void* lineFeed = std::memchr(start, '\n', fill_ - position_);
    if (lineFeed != nullptr) {
      line = takeLineEndingAt(
          static_cast<std::size_t>(static_cast<const char*>(lineFeed) - buffer_.data()));
      return true;
    }
    // The line goes on in the next block (or ends with the file).
    joined_.append(start, fill_ - position_);
    position_ = fill_;
  }
  line = joined_;
  return !joined_.empty();
}

bool TextLineReader::next(std::string& line) {
  std::string_view view;
  bool got = nextView(view);
  line.assign(view);
  return got;
}

}  // namespace platform
