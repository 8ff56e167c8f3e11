// One message's bytes, read from the log at its byte range; the log is never read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace mesview {

enum class RangeError {
  none,
  cannotRead,    // a seek or read of the log failed
  beyondLog,     // the range starts at or after the end of the log
  notLineStart,  // no line of the log starts at the range's start: the list is for another version
  empty,         // the range ends where it starts (or before)
};

struct MessageBytes {
  RangeError error = RangeError::none;
  std::string bytes;
  bool truncated = false;  // the message was longer than the limit; the first part is here
};

inline constexpr std::size_t kMessageLimit = 16 * 1024 * 1024;

// The bytes [start, end) of log (end kToEndOfLog or beyond the log: to its end), after
// checking that a line of the log starts at start.
MessageBytes readMessageRange(platform::File& log, std::uint64_t start, std::uint64_t end,
                              std::size_t limit = kMessageLimit);

// A short reason for the person at the terminal.
const char* describeRangeError(RangeError error);

}  // namespace mesview
