// The windowed reader and the opening of a log.
#include "logfold/log_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "logfold/messages.h"
#include "logfold/rewrite_guards.h"
#include "platform/failure_report.h"
#include "platform/safe_rewrite.h"

std::size_t findLineEnd(const unsigned char* bytes, std::size_t count) {
  // Eight bytes at a time: a byte of cr (or lf) is zero where the word holds a CR (or an LF).
  // The lowest flagged byte of the mask is always a true one, so it gives the index.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    std::uint64_t cr = word ^ (kOnes * '\r');
    std::uint64_t lf = word ^ (kOnes * '\n');
    std::uint64_t mask = (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
    if (mask != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return i + static_cast<std::size_t>(std::countr_zero(mask)) / 8;
      break;
    }
  }
  for (; i < count; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n')
      return i;
  }
  return count;
}

namespace {

// Reads from file offset from into the read area at index at, up to its end: the bytes read,
// or -1. Reads on from the file's position when it stands there, else seeks first.
std::int64_t readWindowPart(LogReader& reader, std::int64_t from, std::size_t at) {
  if (reader.filePosition != from) {
    reader.filePosition = -1;
    if (reader.file.seek(from, platform::SeekFrom::Start) != from)
      return -1;
  }
  std::int64_t got = reader.file.read(reader.readArea.subspan(at));
  reader.filePosition = got < 0 ? -1 : from + got;
  return got;
}

// Gives the reader a read area of windowLimit bytes (aligned for a log).
void prepareReadArea(LogReader& reader) {
  std::size_t room = reader.windowLimit + (reader.alignedReads ? kReadAlignment : 0);
  reader.storage.assign(room, 0);
  std::size_t skip = 0;
  if (reader.alignedReads) {
    auto address = reinterpret_cast<std::uintptr_t>(reader.storage.data());
    skip = (kReadAlignment - address % kReadAlignment) % kReadAlignment;
  }
  reader.readArea = std::span<unsigned char>(reader.storage.data() + skip, reader.windowLimit);
}

// Maps the window of a log that holds file offset from, when it lies whole inside the log.
bool mapWindowAt(LogReader& reader, std::int64_t from) {
  // A window of two alignment steps or more always ends past the refill point of the read
  // position it starts for (which lies less than one step into it).
  if (!reader.alignedReads ||
      reader.mappedWindowLimit < 2 * static_cast<std::size_t>(platform::kMapAlignment))
    return false;
  std::int64_t start = from - from % platform::kMapAlignment;
  if (start + static_cast<std::int64_t>(reader.mappedWindowLimit) > reader.size)
    return false;
  bool wasMapped = reader.mapped.isMapped();
  if (!reader.mapped.map(reader.file, start, reader.mappedWindowLimit))
    return false;
  if (!wasMapped)
    reader.readRefillAt = reader.refillAt;
  reader.window = reader.mapped.bytes();
  reader.base = start;
  reader.pos = static_cast<std::size_t>(from - start);
  reader.filled = reader.window.size();
  reader.refillAt = reader.window.size() - (kLogWindowSize - kLogRefillAt);
  reader.breaks.reset(reader.window.first(dataEnd(reader)));
  return true;
}

// Reads the window that starts at file offset from (for a log: at the aligned offset just
// before it). The bytes from there on that the current window holds move to the start of the
// read area, and the rest is read on from where the last read ended.
bool readWindowAt(LogReader& reader, std::int64_t from) {
  if (reader.readArea.size() != reader.windowLimit) {
    // A window held in the old storage goes with it; a mapped one stays until its bytes moved.
    bool windowInStorage = !reader.mapped.isMapped();
    prepareReadArea(reader);
    if (windowInStorage) {
      reader.window = {};
      reader.filled = 0;
    }
  }
  std::int64_t start = from;
  if (reader.alignedReads)
    start -= from % static_cast<std::int64_t>(kReadAlignment);
  std::int64_t held = reader.base + static_cast<std::int64_t>(reader.filled);
  std::size_t kept = start < held ? static_cast<std::size_t>(held - start) : 0;
  // (A mapped window may hold more bytes past the refill point than a small read area.)
  kept = std::min(kept, reader.windowLimit);
  if (kept > 0)
    std::memmove(reader.readArea.data(), reader.window.data() + (start - reader.base), kept);
  if (reader.mapped.isMapped()) {
    reader.mapped.unmap();
    reader.refillAt = reader.readRefillAt;
  }
  reader.window = reader.readArea;
  reader.base = start;
  reader.pos = static_cast<std::size_t>(from - start);
  reader.filled = kept;
  reader.breaks.reset({});
  std::int64_t got = readWindowPart(reader, start + static_cast<std::int64_t>(kept), kept);
  if (got < 0)
    return false;
  reader.filled = kept + static_cast<std::size_t>(got);
  reader.breaks.reset(reader.window.first(dataEnd(reader)));
  std::int64_t expected =
      std::min<std::int64_t>(static_cast<std::int64_t>(reader.windowLimit),
                             std::max<std::int64_t>(reader.size - reader.base, 0));
  // A file that shrank under the reader would leave the window short of its promised bytes.
  return static_cast<std::int64_t>(reader.filled) >= expected;
}

}  // namespace

bool refill(LogReader& reader) {
  // A short read or a cut-short mapping sets no errno: the failure line then says that the
  // file shrank.
  errno = 0;
  // A mapped window that is let go must still have been the log's: a log cut short under it
  // showed zeros in place of its bytes.
  if (!reader.mapped.intact(reader.file))
    return false;
  std::int64_t from = readOffset(reader);
  if (mapWindowAt(reader, from))
    return true;
  errno = 0;
  return readWindowAt(reader, from);
}

bool rewindLog(LogReader& reader) {
  reader.base = 0;
  reader.pos = 0;
  reader.filled = 0;
  return refill(reader);
}

static bool refillWhenDue(LogReader& reader) {
  return reader.pos < reader.refillAt || refill(reader);
}

bool toLineEnd(LogReader& reader) {
  for (;;) {
    std::size_t end = dataEnd(reader);
    std::size_t limit = std::min(end, reader.refillAt);
    std::size_t i = reader.pos < limit ? lineEndBefore(reader, limit) : reader.pos;
    reader.pos = i;
    if (i < limit || atEndOfLog(reader))
      return true;
    if (reader.pos < reader.refillAt)
      return false;  // the window ran out before the log did
    if (!refill(reader))
      return false;
  }
}

bool pastLineEnd(LogReader& reader) {
  if (atEndOfLog(reader))
    return true;
  unsigned char passed = reader.window[reader.pos];
  ++reader.pos;
  if (passed == '\r' && reader.pos < dataEnd(reader) && reader.window[reader.pos] == '\n')
    ++reader.pos;
  return refillWhenDue(reader);
}

bool nextLine(LogReader& reader) {
  // Most lines end in the window before the refill point: stepped over here in one go.
  std::size_t end = dataEnd(reader);
  std::size_t limit = std::min(end, reader.refillAt);
  if (reader.pos < limit) {
    std::size_t lineEnd = lineEndBefore(reader, limit);
    if (lineEnd < limit) {
      reader.pos = lineEnd + 1;
      if (reader.window[lineEnd] == '\r' && reader.pos < end && reader.window[reader.pos] == '\n')
        ++reader.pos;
      return refillWhenDue(reader);
    }
  }
  return toLineEnd(reader) && pastLineEnd(reader);
}

bool advance(LogReader& reader, std::size_t count) {
  reader.pos += count;
  return refillWhenDue(reader);
}

// Takes the size of the open file and reads its first window; false (the reader closed) when
// that fails.
static bool readFirstWindow(LogReader& reader) {
  reader.size = reader.file.size();
  reader.base = 0;
  reader.pos = 0;
  reader.filled = 0;
  reader.filePosition = -1;
  if (reader.size < 0 || !refill(reader)) {
    reader.file.close();
    return false;
  }
  return true;
}

namespace {

// The reason openRegularInput gave, in the words of the failure line.
std::string reasonOfRefusedInput(platform::GuardError error, int systemError) {
  if (error == platform::GuardError::notRegular)
    return "not a regular file (a device, FIFO, socket or directory)";
  return platform::systemReason(error == platform::GuardError::missing ? ENOENT : systemError);
}

}  // namespace

bool openForReading(const std::string& path, LogReader& reader, OpenFailure* failure) {
  // A FIFO would block the run and a device never ends: only a regular file is read.
  int systemError = 0;
  platform::GuardError error = platform::openRegularInput(reader.file, path, &systemError);
  if (error == platform::GuardError::none) {
    if (readFirstWindow(reader))
      return true;
    error = platform::GuardError::cannotOpen;
    systemError = errno;
  }
  if (failure != nullptr) {
    failure->missing = error == platform::GuardError::missing;
    failure->reason = reasonOfRefusedInput(error, systemError);
  }
  return false;
}

void reportReadFailure(const std::string& path, int systemError) {
  if (systemError == 0) {
    reportFileProblem(path,
                      "cannot be read: it holds fewer bytes than its size (it changed "
                      "while it was read)");
    return;
  }
  reportFileProblem(path, "cannot be read: " + platform::systemReason(systemError));
}

bool openGuardedForReading(platform::GuardedFile& guard, LogReader& reader) {
  reader.file = platform::File::borrow(guard.handle.descriptor());
  return readFirstWindow(reader);
}

// Searches the log's first 15190 bytes for a header line: at the read position, then after
// every CR (with an LF right behind it stepped over). Each line is tested as the first 15360
// bytes of the log hold it; a header further on is not found.
static Layout findFirstHeader(LogReader& reader) {
  std::size_t end = dataEnd(reader);
  const LegacyWindow first;
  for (;;) {
    Layout layout = headerLayout(legacyLine(reader, first), reader.firstNumber);
    if (layout != kNoLayout)
      return layout;
    for (;;) {
      if (reader.pos >= kRefillAt || reader.pos >= end)
        return kNoLayout;
      unsigned char passed = reader.window[reader.pos++];
      if (passed != '\r')
        continue;
      if (reader.pos < end && reader.window[reader.pos] == '\n')
        ++reader.pos;
      break;
    }
  }
}

// Finds the first header of the log just opened: the layout code, or kNoLayout after
// reporting.
static Layout startLog(LogReader& reader, const std::string& path) {
  reader.windowLimit = kLogWindowSize;
  reader.refillAt = kLogRefillAt;
  reader.alignedReads = true;
  reader.filePosition = -1;
  reader.size = reader.file.size();
  if (reader.size < 0) {
    reportReadFailure(path, errno);
    reader.file.close();
    return kNoLayout;
  }
  if (reader.size > kLargestLog) {
    reader.file.close();
    reportFileProblem(path, "2 GiB or larger, past the 32-bit offsets of the log formats; refused");
    reportError(kInfileError);
    return kNoLayout;
  }
  if (!rewindLog(reader)) {
    reportReadFailure(path, errno);
    reader.file.close();
    return kNoLayout;
  }
  Layout layout = findFirstHeader(reader);
  if (layout == kNoLayout) {
    reader.file.close();
    reportFileProblem(path, "no message header in its first " + std::to_string(kRefillAt) +
                                " bytes; not a message log");
    reportError(kFileTitleError);
    return kNoLayout;
  }
  return layout;
}

Layout openLog(const std::string& path, LogReader& reader) {
  // A directory, a FIFO or a device is no log.
  int systemError = 0;
  platform::GuardError error = platform::openRegularInput(reader.file, path, &systemError);
  if (error != platform::GuardError::none) {
    reportFileProblem(path, reasonOfRefusedInput(error, systemError));
    reportError(kNoFileError);
    return kNoLayout;
  }
  return startLog(reader, path);
}

Layout openGuardedLog(platform::GuardedFile& guard, LogReader& reader) {
  reader.file = platform::File::borrow(guard.handle.descriptor());
  return startLog(reader, guard.path);
}

Layout returnToFirstHeader(LogReader& reader) {
  if (!rewindLog(reader))
    return kNoLayout;
  return findFirstHeader(reader);
}

void closeLog(LogReader& reader) {
  reader.file.close();
}
