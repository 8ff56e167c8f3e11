// Counting the messages of each layout and finding the old run.
#include "ageoff/counting_pass.h"

#include "ageoff/dates.h"
#include "ageoff/line_walk.h"
#include "ageoff/message_copy.h"
#include "ageoff/templates.h"
#include "platform/ascii.h"

namespace ageoff {

namespace {

constexpr std::size_t kDateTextBytes = 8;
constexpr std::size_t kPlainDateColumn = 7;
constexpr std::size_t kBlockNumberColumn = 1;
constexpr std::size_t kBlockNumberBytes = 2;

// What one message contributes to the old run.
enum class Age { old, notOld, undated };

struct RunTracker {
  MessageCount count;
  bool runOpen = true;

  void add(Age age) {
    ++count.messages;
    if (!runOpen)
      return;
    if (age == Age::notOld)
      runOpen = false;
    else
      count.oldRun = count.messages;
  }
};

std::span<const unsigned char> fieldOf(std::span<const unsigned char> line, std::size_t start,
                                       std::size_t length) {
  if (start >= line.size())
    return {};
  std::size_t available = line.size() - start;
  return line.subspan(start, available < length ? available : length);
}

// Once the old run has ended no further date is read.
Age ageOfDate(const RunTracker& tracker, std::span<const unsigned char> line, std::size_t column,
              std::int64_t threshold) {
  if (!tracker.runOpen)
    return Age::notOld;
  return compareDate(fieldOf(line, column, kDateTextBytes), threshold) == DateOrder::old
             ? Age::old
             : Age::notOld;
}

// One plain message from its start line on; false when the log held no further message.
bool countPlainMessage(Line& line, LogReader& log, const RunSettings& settings,
                       PassageState& passages, RunTracker& tracker) {
  nextPlainStart(line, log);
  if (log.endFlag)
    return false;
  readLine(log, line);
  Age age = ageOfDate(tracker, line.view(), kPlainDateColumn, settings.threshold);
  std::int64_t blockNumber = readDecimal(lineField(line, kBlockNumberColumn, kBlockNumberBytes));
  // The body lines are looked at where the reader holds them.
  while (!log.endFlag) {
    std::span<const unsigned char> body = readLineView(log, line);
    extractPassage(passages, body, blockNumber, log.key);
    if (isPlainEnd(body))
      break;
  }
  tracker.add(age);
  return true;
}

// The lines are looked at where the reader holds them; only the header is examined.
bool countHMessage(Line& spare, LogReader& log, const RunSettings& settings, RunTracker& tracker) {
  std::span<const unsigned char> line;
  do {
    line = readLineView(log, spare);
  } while (!isHHeader(line) && !log.endFlag);
  if (log.endFlag)
    return false;
  tracker.add(ageOfDate(tracker, line, kHDateColumn, settings.threshold));
  return true;
}

bool countMMessage(Line& spare, LogReader& log, const RunSettings& settings, RunTracker& tracker) {
  std::span<const unsigned char> line;
  MHeader header = MHeader::none;
  do {
    line = readLineView(log, spare);
    header = classifyMHeader(line);
  } while (header == MHeader::none && !log.endFlag);
  if (log.endFlag)
    return false;
  tracker.add(header == MHeader::dated ? ageOfDate(tracker, line, kMDateColumn, settings.threshold)
                                       : Age::undated);
  return true;
}

// The counting pass fed one line at a time, in the order countMessages reads them, with the
// end flag that the line's read raised: the same messages and old run. done is set where the
// pass stops reading.
struct LineCounter {
  Layout layout = Layout::plain;
  std::int64_t threshold = 0;
  RunTracker tracker;
  // Plain layout: looking for a start line, at the date line after it, or in the body.
  enum class PlainStep { seekStart, dateLine, body } step = PlainStep::seekStart;
  Age plainAge = Age::notOld;
  bool done = false;
};

void countPlainLine(LineCounter& counter, std::span<const unsigned char> line, bool endFlag) {
  switch (counter.step) {
    case LineCounter::PlainStep::seekStart:
      if (endFlag)
        counter.done = true;
      else if (isPlainStart(line))
        counter.step = LineCounter::PlainStep::dateLine;
      return;
    case LineCounter::PlainStep::dateLine:
      counter.plainAge = ageOfDate(counter.tracker, line, kPlainDateColumn, counter.threshold);
      counter.step = LineCounter::PlainStep::body;
      break;
    case LineCounter::PlainStep::body:
      if (!isPlainEnd(line))
        break;
      counter.tracker.add(counter.plainAge);
      counter.step = LineCounter::PlainStep::seekStart;
      return;
  }
  // A read that ran out of bytes ends the message, and the pass.
  if (endFlag) {
    counter.tracker.add(counter.plainAge);
    counter.done = true;
  }
}

// startsMessage: the survey found the line to start a message of the layout (a header of the
// H or M layout), which it tests the same way.
void countLine(LineCounter& counter, std::span<const unsigned char> line, bool endFlag,
               bool startsMessage) {
  if (counter.done)
    return;
  if (counter.layout == Layout::plain) {
    countPlainLine(counter, line, endFlag);
    return;
  }
  // A header on the line that raised the end flag is not counted.
  if (endFlag) {
    counter.done = true;
    return;
  }
  if (!startsMessage)
    return;
  if (counter.layout == Layout::h) {
    counter.tracker.add(ageOfDate(counter.tracker, line, kHDateColumn, counter.threshold));
    return;
  }
  counter.tracker.add(classifyMHeader(line) == MHeader::dated
                          ? ageOfDate(counter.tracker, line, kMDateColumn, counter.threshold)
                          : Age::undated);
}

// The survey's count of message starts of the layout.
std::int64_t surveyedStarts(const LayoutSurvey& survey, Layout layout) {
  SurveyLayout surveyed = layout == Layout::h   ? SurveyLayout::h
                          : layout == Layout::m ? SurveyLayout::m
                                                : SurveyLayout::plain;
  return survey.starts[static_cast<std::size_t>(surveyed)];
}

// Once the survey has found text, a line that begins with neither a digit nor a space has
// nothing to do with the survey or the counting pass: it is neither a header nor a start or
// terminator line of any layout (which all begin with one), unless it is the date line after
// a plain start line.
bool beginsQuietly(std::span<const unsigned char> line) {
  unsigned char first = line[0];
  return first != ' ' && !platform::isDigit(first);
}

bool quietLinesMayFollow(const LayoutSurvey& survey, const LineCounter& counter) {
  return survey.hasText && counter.step != LineCounter::PlainStep::dateLine;
}

// What surveyLine leaves after a quiet line: such a line starts no message and changes nothing
// but the marks of the line before the next one.
void noteQuietLine(LayoutSurvey& survey) {
  survey.previousStartsWithDigit = false;
  survey.previousDropped = !survey.insideMessage;
}

// Passes the whole lines that follow in the block with what surveyLine and countLine would do
// with each, for as long as that is known without them: quiet lines (the line after one that
// begins with a digit only when it is no plain date line) and, in the H layout, H headers, which
// count one message each. Stops at the first other line, which the caller surveys and counts.
void passSettledLines(LogReader& log, LayoutSurvey& survey, LineCounter& counter) {
  if (!quietLinesMayFollow(survey, counter))
    return;
  LineWalk walk = walkFrom(log.block.first(log.fill), log.position);
  for (std::size_t end = walkLineEnd(walk); end != 0; end = walkLineEnd(walk)) {
    std::span<const unsigned char> line = log.block.subspan(walk.lineStart, end - walk.lineStart);
    if (beginsQuietly(line)) {
      if (survey.previousStartsWithDigit && isPlainDateLine(line))
        break;
      noteQuietLine(survey);
    } else if (counter.done || !surveyHHeader(survey, line)) {
      break;
    } else {
      counter.tracker.add(ageOfDate(counter.tracker, line, kHDateColumn, counter.threshold));
    }
    walk.lineStart = end;
  }
  log.position = walk.lineStart;
}

}  // namespace

SurveyedCount surveyAndCount(LogReader& log, const RunSettings& settings) {
  SurveyedCount result;
  result.survey.chosen = settings.layout;
  LineCounter counter;
  counter.layout = settings.layout;
  counter.threshold = settings.threshold;
  log.watchEscapes = settings.layout == Layout::plain;
  Line spare;
  for (;;) {
    passSettledLines(log, result.survey, counter);
    std::span<const unsigned char> line = readLineView(log, spare);
    if (log.endFlag) {
      if (!line.empty())
        surveyLine(result.survey, line, true);
      countLine(counter, line, true, false);
      break;
    }
    std::int64_t startsBefore = surveyedStarts(result.survey, settings.layout);
    surveyLine(result.survey, line, false);
    countLine(counter, line, false, surveyedStarts(result.survey, settings.layout) != startsBefore);
  }
  result.count = counter.tracker.count;
  result.mayHoldPassages = log.escapeSeen;
  return result;
}

std::span<const unsigned char> lineField(const Line& line, std::size_t start, std::size_t length) {
  return fieldOf(line.view(), start, length);
}

MessageCount countMessages(LogReader& log, const RunSettings& settings, PassageState& passages) {
  Line line;
  RunTracker tracker;
  switch (settings.layout) {
    case Layout::plain:
      while (countPlainMessage(line, log, settings, passages, tracker)) {
      }
      finishPassages(passages);
      break;
    case Layout::h:
      while (countHMessage(line, log, settings, tracker)) {
      }
      break;
    case Layout::m:
      while (countMMessage(line, log, settings, tracker)) {
      }
      break;
  }
  return tracker.count;
}

}  // namespace ageoff
