// The counting pass: the number of messages in the log and the run of old messages at its
// front; in the plain layout it also saves the marked passages.
#pragma once

#include <cstdint>

#include "ageoff/log_reader.h"
#include "ageoff/passages.h"
#include "ageoff/settings.h"

namespace ageoff {

struct MessageCount {
  std::int64_t messages = 0;  // N
  std::int64_t oldRun = 0;    // messages at the front that are older than the threshold
};

// Reads the whole log from its current position to its end.
MessageCount countMessages(LogReader& log, const RunSettings& settings, PassageState& passages);

// The bytes of a field of the line from column start, at most length bytes of what the
// line holds.
std::span<const unsigned char> lineField(const Line& line, std::size_t start, std::size_t length);

}  // namespace ageoff
