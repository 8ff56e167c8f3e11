// The message sorter: indexes the header lines of a log, sorts the index by message number
// and writes the message blocks in that order to the work file, which then replaces the log.
//
// Short indexes go through the exchange sort the sorter has always used (it decides which copy
// of a duplicated number survives); long ones through a stable O(n log n) sort in which the
// later copy in the log survives.
//
// The index grows with the log, so logs of any length are sorted; the log itself is streamed
// through the reader's window and a fixed copy buffer. Each entry records where its block
// ends while the log is indexed, so the blocks are then copied without reading the log twice
// line by line. A log already in order, free of duplicates, is not written at all.
//
// The log is guarded from before its first read until the sorted version has taken its name:
// a capture writing it, or another run on it, makes the sort refuse and leave it as it was.
#include "logfold/sorter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logfold/line_recognition.h"
#include "logfold/log_reader.h"
#include "logfold/messages.h"
#include "logfold/output_buffer.h"
#include "logfold/rewrite_guards.h"
#include "logfold/sort_index.h"

namespace {

bool isEmpty(const IndexEntry& entry) {
  return entry.key == 0;
}

// Takes the first non-empty entry from the tail end into the hole at i; false when none is left.
bool fillHoleFromTail(std::span<IndexEntry> entries, std::ptrdiff_t i, std::ptrdiff_t& tail) {
  while (tail > i) {
    IndexEntry& candidate = entries[static_cast<std::size_t>(tail)];
    if (!isEmpty(candidate)) {
      entries[static_cast<std::size_t>(i)] = candidate;
      candidate = IndexEntry{};
      --tail;
      return true;
    }
    --tail;
  }
  return false;
}

// The exchange sort of short indexes: the entry at i meets every later entry; the smaller
// key moves to i, and of two equal keys the one at the later position takes i.
bool exchangeSortIndex(std::span<IndexEntry> entries) {
  const auto n = static_cast<std::ptrdiff_t>(entries.size());
  bool changed = false;
  std::ptrdiff_t tail = n - 1;
  for (std::ptrdiff_t i = 0; i + 1 < n; ++i) {
    IndexEntry& current = entries[static_cast<std::size_t>(i)];
    if (isEmpty(current) && !fillHoleFromTail(entries, i, tail))
      return changed;
    for (std::ptrdiff_t j = i + 1; j < n; ++j) {
      IndexEntry& other = entries[static_cast<std::size_t>(j)];
      if (isEmpty(other))
        continue;
      if (other.key == current.key) {
        current = other;
        other = IndexEntry{};
        changed = true;
      } else if (other.key < current.key) {
        std::swap(current, other);
        changed = true;
      }
    }
  }
  return changed;
}

// True when the non-empty entries come first in strictly ascending order, then only empties.
bool isInOrder(std::span<const IndexEntry> entries) {
  std::size_t i = 0;
  while (i < entries.size() && !isEmpty(entries[i])) {
    if (i > 0 && entries[i - 1].key >= entries[i].key)
      return false;
    ++i;
  }
  return std::all_of(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.end(), isEmpty);
}

// The sort of long indexes: stable by key, empties last, and of equal keys the entry that
// came last in the index (the later copy in the log) survives.
bool mergeSortIndex(std::span<IndexEntry> entries) {
  if (isInOrder(entries))
    return false;
  std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    if (isEmpty(a) || isEmpty(b))
      return !isEmpty(a) && isEmpty(b);
    return a.key < b.key;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size() && !isEmpty(entries[i]); ++i) {
    const bool laterCopyFollows = i + 1 < entries.size() && entries[i + 1].key == entries[i].key;
    if (!laterCopyFollows)
      entries[kept++] = entries[i];
  }
  std::fill(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end(), IndexEntry{});
  return true;
}

}  // namespace

bool sortIndex(std::span<IndexEntry> entries) {
  if (entries.size() <= kExchangeSortLimit)
    return exchangeSortIndex(entries);
  return mergeSortIndex(entries);
}

namespace {

constexpr unsigned char kEndOfFileMark = 0x1A;

// The number the line tests hold a header's number at when it does not fit in 32 bits: two
// such headers could be different messages, so a log that has one is not sorted.
constexpr std::int32_t kNumberTooLarge = std::numeric_limits<std::int32_t>::max();

// How the log ends, taken before it is indexed.
struct LogEnding {
  bool endOfFileMark = false;  // the last byte is the end-of-file mark 0x1A
  bool lineEnded = true;       // the last byte before the mark (if any) is CR or LF
};

// The index of a log and what the copy needs besides it.
struct LogIndex {
  std::vector<IndexEntry> entries;
  // The block that runs to the end of the log without a line end, or -1: when another block
  // follows it in the sorted log, CR LF keeps that block's header on a line of its own.
  std::int64_t unterminatedBlock = -1;
  // The end-of-file mark belongs to the end of the log, not to the block it followed.
  bool endOfFileMark = false;
  // Headers whose number is lower than that of a header before them.
  std::int64_t outOfOrder = 0;
};

bool isLineEndByte(unsigned char byte) {
  return byte == '\r' || byte == '\n';
}

// Reads up to the last two bytes of the log; false on a read failure.
bool readLogEnding(LogReader& reader, LogEnding& ending) {
  if (reader.size == 0)
    return true;
  std::array<unsigned char, 2> tail{};
  const std::int64_t count = std::min<std::int64_t>(reader.size, 2);
  const std::int64_t start = reader.size - count;
  std::span<unsigned char> into(tail.data(), static_cast<std::size_t>(count));
  reader.filePosition = -1;  // the reader's next refill seeks again
  if (reader.file.seek(start, platform::SeekFrom::Start) != start ||
      reader.file.read(into) != count)
    return false;
  const unsigned char last = into[into.size() - 1];
  ending.endOfFileMark = last == kEndOfFileMark;
  if (!ending.endOfFileMark)
    ending.lineEnded = isLineEndByte(last);
  else
    ending.lineEnded = count < 2 || isLineEndByte(into[0]);
  return true;
}

// Ends the open block (if any) at offset end.
void closeBlock(std::vector<IndexEntry>& entries, bool& blockOpen, std::int64_t end) {
  if (blockOpen)
    entries.back().length = end - entries.back().offset;
  blockOpen = false;
}

// Walks the log from its first header line to its end, adding an entry for every header line
// of the layout. A block ends at the next header line, at a marker line or at the end of the
// log; the lines after a marker line and before the next header belong to no block. False
// after a read failure or on a number too large to order (said on standard error).
bool indexLog(LogReader& reader, const std::string& logPath, Layout layoutCode,
              const LogEnding& ending, LogIndex& index) {
  const MarkerList markers = rewriteMarkerList(layoutCode);
  bool blockOpen = false;
  std::uint32_t highest = 0;
  while (!atEndOfLog(reader)) {
    const std::int64_t lineStart = readOffset(reader);
    std::int32_t number = 0;
    bool stepped = false;
    if (headerAt(reader, layoutCode, number) >= 0) {
      if (number == kNumberTooLarge) {
        reportFileProblem(logPath,
                          "a message number past 2147483646 cannot be ordered; the log "
                          "is not sorted");
        return false;
      }
      closeBlock(index.entries, blockOpen, lineStart);
      const auto key = static_cast<std::uint32_t>(number);
      index.outOfOrder += key < highest ? 1 : 0;
      highest = std::max(highest, key);
      index.entries.push_back({key, lineStart, 0});
      blockOpen = true;
      stepped = nextLine(reader);
    } else if (const std::size_t markerLength = markerAt(reader, markers); markerLength > 0) {
      closeBlock(index.entries, blockOpen, lineStart);
      stepped = advance(reader, markerLength);
    } else {
      stepped = nextLine(reader);
    }
    if (!stepped) {
      reportReadFailure(logPath, errno);
      return false;
    }
  }
  if (blockOpen) {
    const std::int64_t end = reader.size - (ending.endOfFileMark ? 1 : 0);
    closeBlock(index.entries, blockOpen, end);
    index.endOfFileMark = ending.endOfFileMark;
    if (!ending.lineEnded)
      index.unterminatedBlock = index.entries.back().offset;
  }
  return true;
}

// Copies the bytes [offset, offset + length) of the log into out; false on a failed read or
// write.
bool copyRange(platform::File& log, std::int64_t offset, std::int64_t length, OutputBuffer& out,
               std::span<unsigned char> buffer, bool& readFailed) {
  if (log.seek(offset, platform::SeekFrom::Start) != offset) {
    readFailed = true;
    return false;
  }
  while (length > 0) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(length, std::ssize(buffer)));
    const std::int64_t got = log.read(buffer.first(want));
    if (got != static_cast<std::int64_t>(want)) {
      readFailed = true;
      return false;
    }
    if (!putBytes(out, buffer.first(want)))
      return false;
    length -= got;
  }
  return true;
}

// Goes through the sorted log piece by piece: range (offset, length) for the bytes of the log
// that follow each other in it, bytes (text) for what the sorter adds (a line end after a block
// that had none, the end-of-file mark). Both return false to stop. Blocks that follow each
// other in the log are one range. The copy and the size of the sorted log both come from here.
template <typename Range, typename Bytes>
bool forEachPiece(const LogIndex& index, Range range, Bytes bytes) {
  const std::vector<IndexEntry>& entries = index.entries;
  std::size_t i = 0;
  while (i < entries.size() && !isEmpty(entries[i])) {
    const std::int64_t start = entries[i].offset;
    std::int64_t end = start + entries[i].length;
    bool unterminated = entries[i].offset == index.unterminatedBlock;
    ++i;
    while (!unterminated && i < entries.size() && !isEmpty(entries[i]) &&
           entries[i].offset == end) {
      end += entries[i].length;
      unterminated = entries[i].offset == index.unterminatedBlock;
      ++i;
    }
    if (!range(start, end - start))
      return false;
    const bool moreFollow = i < entries.size() && !isEmpty(entries[i]);
    if (unterminated && moreFollow && !bytes(std::string_view("\r\n")))
      return false;
  }
  return !index.endOfFileMark || bytes(std::string_view("\x1a"));
}

// Writes the blocks of the sorted index into out, byte for byte.
bool copyBlocks(platform::File& log, const LogIndex& index, OutputBuffer& out, bool& readFailed) {
  std::vector<unsigned char> buffer(kWindowSize);
  auto copy = [&](std::int64_t offset, std::int64_t length) {
    return copyRange(log, offset, length, out, buffer, readFailed);
  };
  auto add = [&](std::string_view text) { return putBytes(out, text); };
  return forEachPiece(index, copy, add) && flushOutput(out);
}

// The size of the sorted log.
std::uint64_t sortedSize(const LogIndex& index) {
  std::uint64_t size = 0;
  auto range = [&](std::int64_t, std::int64_t length) {
    size += static_cast<std::uint64_t>(length);
    return true;
  };
  auto add = [&](std::string_view text) {
    size += text.size();
    return true;
  };
  forEachPiece(index, range, add);
  return size;
}

std::int64_t keptEntries(const LogIndex& index) {
  return std::count_if(index.entries.begin(), index.entries.end(),
                       [](const IndexEntry& entry) { return !isEmpty(entry); });
}

// Creates the work file beside the log's real location. False after reporting the reason
// and "bak out err".
bool beginSortedLog(platform::Replacement& work, platform::GuardedFile& log) {
  if (platform::beginReplacement(work, log, kWorkFileStem) == platform::GuardError::none)
    return true;
  reportWorkFileFailure(log.path, work.systemError);
  reportError(kBakOutError);
  return false;
}

// Writes the sorted log into the work file and lets it replace the log. False after
// reporting; the log is then as it was and the work file is gone. The work file must come to
// the size of the plan.
bool rewriteSorted(LogReader& reader, const LogIndex& index, const SortPlan& plan,
                   platform::GuardedFile& log) {
  platform::Replacement work;
  if (!beginSortedLog(work, log)) {
    closeLog(reader);
    return false;
  }
  OutputBuffer out(work.file);
  bool readFailed = false;
  const bool copied = copyBlocks(reader.file, index, out, readFailed);
  const int systemError = errno;
  closeLog(reader);
  if (!copied) {
    if (out.failed)
      reportGuardFailure(platform::GuardError::writeFailed, log.path, systemError);
    else
      reportReadFailure(log.path, systemError);
    platform::abandonReplacement(work);
    reportError(readFailed ? kInfileError : kMainOutError);
    return false;
  }
  if (out.written != plan.newSize) {
    reportFileProblem(log.path, "the sorted log came to " + std::to_string(out.written) +
                                    " bytes where its plan said " + std::to_string(plan.newSize) +
                                    "; nothing was changed (a fault of logfold)");
    platform::abandonReplacement(work);
    reportError(kMainOutError);
    return false;
  }
  platform::GuardError error = platform::commitReplacement(work, log);
  if (error != platform::GuardError::none) {
    reportGuardFailure(error, log.path, work.systemError);
    reportError(kMainOutError);
    return false;
  }
  return true;
}

}  // namespace

bool sortLog(const std::string& logPath, const RunChoices& choices) {
  // The log is guarded before its first read and until it is replaced; a dry run guards it in
  // the same way, to refuse what the real run would refuse, and writes nothing.
  platform::GuardedFile log;
  if (!guardLog(log, logPath))
    return false;
  LogReader reader;
  const Layout layoutCode = openGuardedLog(log, reader);
  if (layoutCode == kNoLayout)
    return false;
  LogEnding ending;
  LogIndex index;
  if (!readLogEnding(reader, ending)) {
    reportReadFailure(logPath, errno);
    closeLog(reader);
    reportError(kInfileError);
    return false;
  }
  if (!indexLog(reader, logPath, layoutCode, ending, index)) {
    closeLog(reader);
    reportError(kInfileError);
    return false;
  }
  SortPlan plan;
  plan.messages = static_cast<std::int64_t>(index.entries.size());
  plan.outOfOrder = index.outOfOrder;
  plan.oldSize = static_cast<std::uint64_t>(reader.size);
  plan.changes = sortIndex(index.entries);
  plan.dropped = plan.messages - keptEntries(index);
  plan.newSize = plan.changes ? sortedSize(index) : plan.oldSize;
  if (choices.dryRun || !plan.changes) {
    closeLog(reader);
    if (choices.dryRun || choices.verbose)
      printReportLine(sortReportLine(logPath, plan, !choices.dryRun));
    return true;
  }
  const bool sorted = rewriteSorted(reader, index, plan, log);
  if (sorted && choices.verbose)
    printReportLine(sortReportLine(logPath, plan, true));
  return sorted;
}
