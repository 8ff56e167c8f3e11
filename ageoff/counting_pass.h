// The counting pass: the number of messages in the log and the run of old messages at its
// front; in the plain layout it also saves the marked passages.
#pragma once

#include <cstdint>

#include "ageoff/layout_survey.h"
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

// The survey of the layouts and the counting pass in one reading of the log, from its current
// position to its end: the survey of every line, and the messages and the old run exactly as
// countMessages finds them, but no passage is saved or planned. Passages begin with an ESC
// byte: mayHoldPassages tells (in the plain layout) whether the log holds one, and only then
// does the run read the log once more with countMessages, after the survey has let it go on.
struct SurveyedCount {
  LayoutSurvey survey;
  MessageCount count;
  bool mayHoldPassages = false;
};

SurveyedCount surveyAndCount(LogReader& log, const RunSettings& settings);

// The bytes of a field of the line from column start, at most length bytes of what the
// line holds.
std::span<const unsigned char> lineField(const Line& line, std::size_t start, std::size_t length);

}  // namespace ageoff
