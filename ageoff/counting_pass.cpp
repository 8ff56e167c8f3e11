// Counting the messages of each layout and finding the old run.
#include "ageoff/counting_pass.h"

#include "ageoff/dates.h"
#include "ageoff/message_copy.h"
#include "ageoff/templates.h"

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

}  // namespace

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
