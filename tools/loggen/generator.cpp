// Message planning and the writing loop.
//
// Decisions that must agree between the two captures of a message (number, date, sender,
// title, body) are made once per message and carried in its MessageSpec; a second capture is
// the same plan with the copy flag, written three messages later. Threads come from a small
// ring of recent numbers, so memory stays constant however long the log grows.
#include "generator.h"

#include <algorithm>
#include <array>
#include <vector>

#include "body_text.h"
#include "layouts.h"
#include "message.h"
#include "numbering.h"
#include "prng.h"
#include "sjis_text.h"

namespace loggen {

namespace {

// Turns the options into a stream of log entries, each passing through plan, write, remember and
// then the release of due copies, in that order. One GeneratorState goes through all the steps:
// its counters drive the alternating forms, its ring supplies reply targets and its queue holds
// second captures. Planning advances some counters and writing advances others, so a message must
// be planned once and in sequence. Offsets come from the log writer before and after an entry and
// go to the index, and the same running offset decides when a byte target is reached.
constexpr std::uint64_t kCopyDelay = 3;    // a second capture follows three messages later
constexpr std::uint64_t kMarkerEvery = 3;  // a marker group before every third message
constexpr std::size_t kRecentNumbers = 16;
constexpr int kFirstMinute = 6 * 60;  // a day's messages spread from 06:00 ...
constexpr int kDayMinutes = 16 * 60;  // ... over sixteen hours

// Ring of copies in order of due position. At its fullest it holds the copies from positions p-3
// to p, because a new one is queued before the one due at p is taken out; hence kCopyDelay + 1
// slots.
struct CopyQueue {
  std::array<MessageSpec, kCopyDelay + 1> items;
  std::array<std::uint64_t, kCopyDelay + 1> due{};
  std::size_t head = 0;
  std::size_t size = 0;
};

// A message that a later one may answer.
struct ThreadPoint {
  std::uint32_t number = 0;
  std::uint32_t title = 0;
};

// The recent ring is filled up to recentCount, and recentNext is the slot written next. replies,
// undatedM and passages advance during planning, so copies leave them alone; threeDigitHeaders and
// entries advance during writing and count copies too.
struct GeneratorState {
  std::array<ThreadPoint, kRecentNumbers> recent{};
  std::size_t recentCount = 0;
  std::size_t recentNext = 0;
  bool haveLastReply = false;
  ThreadPoint lastReply;
  std::uint64_t replies = 0;
  std::uint64_t undatedM = 0;
  std::uint64_t passages = 0;
  std::uint64_t threeDigitHeaders = 0;
  std::uint64_t entries = 0;
  CopyQueue copies;
  std::vector<std::string> body;
};

// The first hit is at position k - 1: with k = 3, positions 2, 5 and 8. Zero turns the feature off
// and also guards the modulo.
bool every(std::uint32_t k, std::uint64_t position) {
  return k != 0 && (position + 1) % k == 0;
}

// Day and time of the point at index on a scale of 0..last, counted back from today: the day
// is interpolated linearly from the oldest to the newest age, and the points that share a day
// are spread over its hours in order, each within its own slot.
void assignMoment(const GenOptions& options, std::uint64_t index, std::uint64_t last, bool jitter,
                  std::uint64_t jitterKey, MessageSpec& message) {
  const std::uint64_t older = std::max(options.oldestDays, options.newestDays);
  const std::uint64_t newer = std::min(options.oldestDays, options.newestDays);
  const std::uint64_t span = older - newer;
  // These defaults put all points on one day, and keep the divisions below away from a zero span
  // or a zero last.
  std::uint64_t dayOffset = 0;
  std::uint64_t dayFirst = 0;
  std::uint64_t nextDayFirst = last + 1;
  if (span != 0 && last != 0) {
    dayOffset = index * span / last;
    // Rounding up gives the first index whose interpolated day is dayOffset. With last = 9 and
    // span = 2, index 6 has dayOffset 1, dayFirst 5 and nextDayFirst 9, so four points share that
    // day.
    dayFirst = (dayOffset * last + span - 1) / span;
    if (dayOffset < span)
      nextDayFirst = ((dayOffset + 1) * last + span - 1) / span;
  }
  // At least 1, since index itself lies between dayFirst and nextDayFirst. In the example above
  // index 6 starts at minute 360 + 1 * 960 / 4 = 600, which is 10:00, and its slot is 240 minutes.
  const std::uint64_t sharing = nextDayFirst - dayFirst;
  std::uint64_t minute = kFirstMinute + (index - dayFirst) * kDayMinutes / sharing;
  const std::uint64_t slot = kDayMinutes / sharing;
  // The added minutes stay below the slot length, so a point cannot pass the start of the next one
  // and the day ends by 21:59. With more than 480 points on a day the slot is 1 or 0 and there is
  // nothing to add.
  if (jitter && slot > 1)
    minute += keyedHash(0, Purpose::time, jitterKey) % slot;
  const std::int64_t day = daysFromCivil(options.today) - static_cast<std::int64_t>(older) +
                           static_cast<std::int64_t>(dayOffset);
  message.date = civilFromDays(day);
  message.hour = static_cast<int>(minute / 60);
  message.minute = static_cast<int>(minute % 60);
}

void assignDate(const GenOptions& options, std::uint64_t position, std::uint64_t bytesSoFar,
                MessageSpec& message) {
  // Oldest-first unless --dates-desc; ages given the other way round reverse the direction.
  const bool newestFirst = options.datesDesc != (options.oldestDays < options.newestDays);
  const std::uint64_t jitterKey = options.seed ^ position;
  // With a byte target the number of messages is not known ahead, so progress is measured in bytes
  // written, capped at the target to keep the index on the scale.
  if (options.targetBytes != 0) {
    const std::uint64_t last = options.targetBytes;
    const std::uint64_t index = std::min(bytesSoFar, last);
    assignMoment(options, newestFirst ? last - index : index, last, false, jitterKey, message);
    return;
  }
  // count is at least 1 here: the loop in generateLog ends before planning anything when it is
  // zero.
  const std::uint64_t last = options.count - 1;
  assignMoment(options, newestFirst ? last - position : position, last, true, jitterKey, message);
}

// Finds a message to answer whose number differs from own; numbers can wrap, so an older message
// may carry the same one. The lowest bit of choice decides between the latest reply and the ring,
// and the other bits pick where the search of the ring starts. False when the ring is empty or
// holds nothing but own.
bool pickReplyTarget(const GenOptions& options, const GeneratorState& state, std::uint64_t position,
                     std::uint32_t own, ThreadPoint& target) {
  const std::uint64_t choice = keyedHash(options.seed, Purpose::replyPick, position);
  if (state.haveLastReply && (choice & 1) != 0 && state.lastReply.number != own) {
    target = state.lastReply;  // answer the latest reply: threads grow deeper
    return true;
  }
  for (std::size_t tries = 0; tries < state.recentCount; ++tries) {
    const std::size_t back = ((choice >> 1) + tries) % state.recentCount;
    // back = 0 is the newest entry. With recentNext = 3, back 0 gives slot 2 and back 5 wraps to
    // slot 13; adding kRecentNumbers first keeps the unsigned subtraction from going below zero.
    const std::size_t slot = (state.recentNext + kRecentNumbers - 1 - back) % kRecentNumbers;
    if (state.recent[slot].number != own) {
      target = state.recent[slot];
      return true;
    }
  }
  return false;
}

// Replaces the title chosen from the number with that of the target, so it must run after
// planMessage has set it. If no target is found the message stays a thread start and the replies
// counter does not move.
void planReply(const GenOptions& options, GeneratorState& state, MessageSpec& message) {
  if (!every(options.replyEvery, message.position))
    return;
  ThreadPoint target;
  if (!pickReplyTarget(options, state, message.position, message.number, target))
    return;
  message.reply = true;
  message.replyTo = target.number;
  message.title = target.title;
  // In the h layout the 2nd, 4th and later even replies name their target in the body, provided
  // there is a body line to hold it.
  message.replyInBody =
      options.layout == Layout::h && state.replies % 2 == 1 && options.bodyLines >= 1;
  ++state.replies;
}

// Compact only drops the year. In m, the messages without a year take the two short forms in turn,
// while the rest choose between the dated forms by a hash of the number, about one in four showing
// a handle.
void planHeaderForm(const GenOptions& options, GeneratorState& state, MessageSpec& message) {
  const bool noYear = every(options.noYearEvery, message.position);
  if (options.layout == Layout::compact)
    message.noYear = noYear;
  if (options.layout != Layout::m)
    return;
  if (noYear) {
    message.mForm = state.undatedM % 2 == 0 ? MForm::undatedShort : MForm::monthDay;
    ++state.undatedM;
  } else {
    const bool handle = keyedHash(options.seed, Purpose::mForm, message.number) % 4 == 3;
    message.mForm = handle ? MForm::datedHandle : MForm::dated;
  }
  // The first message stays unmarked even when markEvery is 1.
  message.mMark = message.position > 0 && every(options.markEvery, message.position);
}

// Without body lines the flags stay false and the passage count stands still. Every second passage
// is asked to run over lines, which takes at least two of them.
void planBody(const GenOptions& options, GeneratorState& state, MessageSpec& message) {
  if (options.bodyLines == 0)
    return;
  if (every(options.passageEvery, message.position)) {
    message.passage = true;
    message.passageOverLines = state.passages % 2 == 1 && options.bodyLines >= 2;
    ++state.passages;
  }
  message.longLine = every(options.longLineEvery, message.position);
}

// The order matters: the number selects the title, and planReply may then replace it. The counters
// in state move here, so planning a position twice would shift the alternation of later messages.
MessageSpec planMessage(const GenOptions& options, GeneratorState& state, std::uint64_t position,
                        std::uint64_t bytesSoFar) {
  MessageSpec message;
  message.position = position;
  message.number = numberAtPosition(options, position);
  message.title = titleIndexOf(options, message.number);
  assignDate(options, position, bytesSoFar, message);
  planReply(options, state, message);
  planHeaderForm(options, state, message);
  planBody(options, state, message);
  return message;
}

// Stores the title after planReply, so an answer to a reply inherits the title of the whole
// thread. Copies do not come through here and take no place in the ring.
void rememberMessage(GeneratorState& state, const MessageSpec& message) {
  const ThreadPoint point{message.number, message.title};
  state.recent[state.recentNext] = point;
  state.recentNext = (state.recentNext + 1) % kRecentNumbers;
  if (state.recentCount < kRecentNumbers)
    ++state.recentCount;
  if (message.reply) {
    state.haveLastReply = true;
    state.lastReply = point;
  }
}

// Counts entries, copies included: groups 0, 1 and 2 come before the 4th, 7th and 10th entry, and
// none before the first.
void writeMarkers(const GenOptions& options, GeneratorState& state, LogWriter& log) {
  if (!options.markers || state.entries == 0 || state.entries % kMarkerEvery != 0)
    return;
  for (std::string_view line : markerGroup(options.layout, state.entries / kMarkerEvery - 1)) {
    writeLine(log, line);
  }
}

// Call once for each written entry, as it advances the count of three-digit headers. Copies count
// too, so a copy may get a different header form from its first capture.
bool plainSecondForm(const GenOptions& options, GeneratorState& state, const MessageSpec& message) {
  if (options.layout != Layout::plain || !plainUsesThreeDigits(options, message.number)) {
    return false;
  }
  ++state.threeDigitHeaders;
  return options.plainForm2Every != 0 && state.threeDigitHeaders % options.plainForm2Every == 0;
}

void writeMessage(const GenOptions& options, GeneratorState& state, const MessageSpec& message,
                  LogWriter& log, IndexWriter& index) {
  writeMarkers(options, state, log);
  IndexEntry entry;
  entry.number = message.number;
  // Taken after the markers, so that they fall outside the range recorded for the message.
  // endOffset below includes the line end of the last line, even while that is still pending.
  entry.headerOffset = nextLineOffset(log);
  const bool secondForm = plainSecondForm(options, state, message);
  writeLine(log, headerLine(options, message, state.entries + 1, secondForm));
  if (options.layout == Layout::plain)
    writeLine(log, plainDateLine(options, message));
  buildBody(options, message, state.body);
  for (const std::string& line : state.body) writeLine(log, line);
  if (options.layout == Layout::plain && options.terminators)
    writeLine(log, kTerminatorLine);
  entry.endOffset = nextLineOffset(log);
  recordMessage(index, entry);
  ++state.entries;
}

// Needs a free slot, which holds as long as writeDueCopies runs after each message. Positions only
// grow, so the due values are in order from head to tail.
void queueCopy(GeneratorState& state, const MessageSpec& message) {
  CopyQueue& queue = state.copies;
  const std::size_t slot = (queue.head + queue.size) % queue.items.size();
  queue.items[slot] = message;
  queue.items[slot].copy = true;
  queue.due[slot] = message.position + kCopyDelay;
  ++queue.size;
}

// Writes the copies due after the message at position (all of them when position is past
// the end).
void writeDueCopies(const GenOptions& options, GeneratorState& state, std::uint64_t position,
                    LogWriter& log, IndexWriter& index) {
  CopyQueue& queue = state.copies;
  // Checking the head is enough because of that order. A copy of message 2 is due at 5 and is
  // written right after message 5.
  while (queue.size > 0 && queue.due[queue.head] <= position) {
    const MessageSpec copy = queue.items[queue.head];
    queue.head = (queue.head + 1) % queue.items.size();
    --queue.size;
    writeMessage(options, state, copy, log, index);
  }
}

void writeBanner(const GenOptions& options, LogWriter& log) {
  for (std::string_view line : kBannerLines) writeLine(log, line);
  for (std::string_view line : bannerPrompts(options.layout)) writeLine(log, line);
}

void writeEnding(const GenOptions& options, LogWriter& log, IndexWriter& index) {
  // Both values must be read before the ending is written: endLastLine clears the pending flag,
  // and nextLineOffset would then no longer include the dropped line end. finishIndex compares
  // droppedAt with the end of the last message.
  const bool dropEol = !options.closingPrompt && !options.finalEol && log.eolPending;
  const std::uint64_t droppedAt = nextLineOffset(log);
  if (options.closingPrompt) {
    writeTail(log, closingPrompt(options.layout));
  } else {
    endLastLine(log, options.finalEol);
  }
  if (options.eofMark)
    writeTail(log, "\x1a");
  finishIndex(index, droppedAt, dropEol ? log.eol.size() : 0);
}

}  // namespace

std::string_view eolBytes(Eol eol) {
  switch (eol) {
    case Eol::crlf:
      return "\r\n";
    case Eol::lf:
      return "\n";
    case Eol::cr:
      return "\r";
  }
  return "\r\n";
}

void generateLog(const GenOptions& options, LogWriter& log, IndexWriter& index) {
  GeneratorState state;
  if (options.banner)
    writeBanner(options, log);
  for (std::uint64_t position = 0;; ++position) {
    // A byte target takes precedence over count. It is tested between messages, so the last one
    // may run past it; banner, markers and copies all count towards it.
    if (options.targetBytes != 0 ? nextLineOffset(log) >= options.targetBytes
                                 : position >= options.count) {
      break;
    }
    const MessageSpec message = planMessage(options, state, position, nextLineOffset(log));
    writeMessage(options, state, message, log, index);
    rememberMessage(state, message);
    if (every(options.dupEvery, position))
      queueCopy(state, message);
    writeDueCopies(options, state, position, log, index);
  }
  // Releases the copies whose due position lies past the last message, before the ending closes
  // the log.
  writeDueCopies(options, state, UINT64_MAX, log, index);
  writeEnding(options, log, index);
}

}  // namespace loggen
