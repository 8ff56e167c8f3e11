/*
 * Checks a byte range against the log's current size and line structure, then reads it into
 * memory. The range comes from a list that may not match the log, so the checks run before the
 * main read, and each failure returns through the error field with no bytes. A second function
 * turns that error into words for the terminal.
 */
#include "mesview/message_range.h"

#include <span>

namespace mesview {

namespace {

// Fills the whole of into, whose size is the number of bytes wanted; a short read counts as
// failure.
bool readAt(platform::File& log, std::uint64_t at, std::string& into) {
  if (log.seek(static_cast<std::int64_t>(at), platform::SeekFrom::Start) < 0)
    return false;
  std::int64_t got = log.read(
      std::span<unsigned char>(reinterpret_cast<unsigned char*>(into.data()), into.size()));
  if (got < 0 || static_cast<std::size_t>(got) != into.size())
    return false;
  return true;
}

}  // namespace

MessageBytes readMessageRange(platform::File& log, std::uint64_t start, std::uint64_t end,
                              std::size_t limit) {
  MessageBytes message;
  std::int64_t size = log.size();
  if (size < 0) {
    message.error = RangeError::cannotRead;
    return message;
  }
  auto logSize = static_cast<std::uint64_t>(size);
  if (start >= logSize) {
    message.error = RangeError::beyondLog;
    return message;
  }
  // Must precede the subtraction below: in a log of 1000 bytes, start 900 with a larger end gives
  // 100 bytes.
  if (end > logSize)
    end = logSize;
  if (end <= start) {
    message.error = RangeError::empty;
    return message;
  }
  // At offset 0 there is no byte before to look at, and a line begins there anyway.
  if (start > 0) {
    std::string before(1, '\0');
    if (!readAt(log, start - 1, before)) {
      message.error = RangeError::cannotRead;
      return message;
    }
    if (before[0] != '\n' && before[0] != '\r') {
      message.error = RangeError::notLineStart;
      return message;
    }
  }
  std::uint64_t length = end - start;
  if (length > limit) {
    length = limit;
    message.truncated = true;
  }
  message.bytes.assign(static_cast<std::size_t>(length), '\0');
  if (!readAt(log, start, message.bytes)) {
    message.bytes.clear();
    message.error = RangeError::cannotRead;
  }
  return message;
}

const char* describeRangeError(RangeError error) {
  switch (error) {
    case RangeError::none:
      return "no error";
    case RangeError::cannotRead:
      return "cannot be read";
    case RangeError::beyondLog:
      return "the list points beyond the end of the log; make the lists again";
    case RangeError::notLineStart:
      return "the list was made for another version of the log; make the lists again";
    case RangeError::empty:
      return "the list gives the message no bytes";
  }
  return "unknown error";
}

}  // namespace mesview
