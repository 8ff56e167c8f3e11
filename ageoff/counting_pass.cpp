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

// Once the old run has ended no further date is read.
Age ageOfDate(const RunTracker& tracker, const Line& line, std::size_t column,
              std::int64_t threshold) {
  if (!tracker.runOpen)
    return Age::notOld;
  return compareDate(lineField(line, column, kDateTextBytes), threshold) == DateOrder::old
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
  Age age = ageOfDate(tracker, line, kPlainDateColumn, settings.threshold);
  std::int64_t blockNumber = readDecimal(lineField(line, kBlockNumberColumn, kBlockNumberBytes));
  while (!log.endFlag) {
    readLine(log, line);
    extractPassage(passages, line, blockNumber, log.key);
    if (isPlainEnd(line.view()))
      break;
  }
  tracker.add(age);
  return true;
}

bool countHMessage(Line& line, LogReader& log, const RunSettings& settings, RunTracker& tracker) {
  do {
    readLine(log, line);
  } while (!isHHeader(line.view()) && !log.endFlag);
  if (log.endFlag)
    return false;
  tracker.add(ageOfDate(tracker, line, kHDateColumn, settings.threshold));
  return true;
}

bool countMMessage(Line& line, LogReader& log, const RunSettings& settings, RunTracker& tracker) {
  MHeader header = MHeader::none;
  do {
    readLine(log, line);
    header = classifyMHeader(line.view());
  } while (header == MHeader::none && !log.endFlag);
  if (log.endFlag)
    return false;
  tracker.add(header == MHeader::dated ? ageOfDate(tracker, line, kMDateColumn, settings.threshold)
                                       : Age::undated);
  return true;
}

}  // namespace

std::span<const unsigned char> lineField(const Line& line, std::size_t start, std::size_t length) {
  if (start >= line.length)
    return {};
  std::size_t available = line.length - start;
  return {line.bytes.data() + start, available < length ? available : length};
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
