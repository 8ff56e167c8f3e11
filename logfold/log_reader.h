// The one buffered reader every walk over a log (or the configuration file) goes through: a
// window of the file's bytes from `base` on, refilled from the current position whenever the
// position comes near the window's end, so that a line test at a line start always has the
// bytes it looks at in memory and a run needs the same memory for a log of any size.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logfold/line_recognition.h"
#include "platform/file.h"
#include "platform/line_breaks.h"
#include "platform/mapped_window.h"
#include "platform/safe_rewrite.h"

// The window of the configuration file, and the window whose edges the line tests of a log
// have always seen (see LegacyWindow).
inline constexpr std::size_t kWindowSize = 15360;
// A position that reaches this point is refilled: 170 bytes stay ahead of any line start.
inline constexpr std::size_t kRefillAt = 15190;
// A log is read in windows of 128 KiB (small enough to stay in the processor's cache while
// they are scanned), refilled 4 KiB before their end: every line test sees all the bytes it
// looks at, and a read of the log is a few large reads a megabyte.
inline constexpr std::size_t kLogWindowSize = std::size_t{1} << 17;
inline constexpr std::size_t kLogRefillAt = kLogWindowSize - 4096;
inline constexpr std::size_t kReadAlignment = 4096;
// Where the system can, a window of a log that lies whole inside it is mapped instead of read
// (no copy out of the system's cache; a larger window, because each mapping has a cost of its
// own), and only the last part of the log is read. 4 MiB measured faster than 1 MiB.
inline constexpr std::size_t kMappedWindowSize = std::size_t{4} << 20;
// The largest log the 32-bit offsets of the log formats can address.
inline constexpr std::int64_t kLargestLog = 2147483647;

struct LogReader {
  platform::File file;
  std::int64_t size = 0;  // length of the file, taken when it is opened
  std::int64_t base = 0;  // file offset of the window's first byte
  std::size_t pos = 0;    // read position within the window
  std::size_t filled = 0;
  // The window's size and refill point (a log gets kLogWindowSize and kLogRefillAt when it
  // is opened; a caller may set smaller ones before opening, refillAt below windowLimit).
  std::size_t windowLimit = kWindowSize;
  std::size_t refillAt = kRefillAt;
  std::int32_t firstNumber = 0;  // number of the first header, recorded by openLog
  // Where the file's own position stands (just past the last read), or -1 when unknown: a
  // refill reads on from there without a seek.
  std::int64_t filePosition = -1;
  // A log's window starts at a multiple of kReadAlignment in the file and in memory, so that
  // every read copies whole pages from the page cache to a page (which is much faster).
  bool alignedReads = false;
  std::vector<unsigned char> storage;     // the window when it is read, and room to align it
  std::span<unsigned char> readArea;      // windowLimit bytes of storage, aligned for a log
  std::span<const unsigned char> window;  // the current window: read into storage, or mapped
  // The mapped window, and its size (0: a log is always read). While a window is mapped,
  // refillAt follows its size; readRefillAt holds the refill point of the read windows.
  platform::MappedWindow mapped;
  std::size_t mappedWindowLimit = kMappedWindowSize;
  std::size_t readRefillAt = 0;
  platform::LineBreakFinder breaks;  // over the window's bytes of the log
};

// Moves the window to the read position (mapped or read: base is then at or just before it).
// False on a read failure, also when the file holds fewer bytes than its size promised or was
// cut short under a mapped window.
bool refill(LogReader& reader);
// Back to the start of the file: base = 0, pos = 0, refill.
bool rewindLog(LogReader& reader);

inline std::int64_t readOffset(const LogReader& reader) {
  return reader.base + static_cast<std::int64_t>(reader.pos);
}
inline bool atEndOfLog(const LogReader& reader) {
  return readOffset(reader) >= reader.size;
}
inline std::int64_t bytesToEnd(const LogReader& reader) {
  return reader.size - readOffset(reader);
}

// End of the bytes of the window that belong to the log.
inline std::size_t dataEnd(const LogReader& reader) {
  std::int64_t inLog = reader.size - reader.base;
  if (inLog < 0)
    inLog = 0;
  return std::min<std::size_t>(reader.filled, static_cast<std::size_t>(inLog));
}

// The bytes from the read position to the end of the window's part of the log.
inline std::string_view currentLine(const LogReader& reader) {
  std::size_t end = dataEnd(reader);
  if (reader.pos >= end)
    return {};
  return std::string_view(reinterpret_cast<const char*>(reader.window.data()) + reader.pos,
                          end - reader.pos);
}

// The index of the first CR or LF in bytes, or bytes.size() when there is none.
std::size_t findLineEnd(const unsigned char* bytes, std::size_t count);

// The first CR or LF at or after the read position and before limit (a window index), or
// limit when there is none there.
inline std::size_t lineEndBefore(LogReader& reader, std::size_t limit) {
  std::size_t found = reader.breaks.next(reader.pos);
  return found < limit ? found : limit;
}

// The window a log was read through before logs were read in large windows: 15360 bytes
// from `base`, moved on to the read position whenever it passed 15190, and in 15190-byte
// steps along a line longer than that. The line tests see a line up to the end of that
// window: a date search of the plain layout (which may look 176 bytes ahead) sees exactly
// the bytes it always saw. A walk that tests dates follows it line by line.
struct LegacyWindow {
  std::int64_t base = 0;
};

// Follows the line that ended at lineEnd (a file offset; the log's size when it ran to the
// end of the log) and the next line start, next.
inline void followLine(LegacyWindow& legacy, std::int64_t lineEnd, std::int64_t next,
                       std::int64_t size) {
  constexpr auto kStep = static_cast<std::int64_t>(kRefillAt);
  while (lineEnd - legacy.base >= kStep && legacy.base + kStep < size) legacy.base += kStep;
  if (next - legacy.base >= kStep)
    legacy.base = next;
}
// The same for count bytes left out from lineStart (a marker line).
inline void followSkip(LegacyWindow& legacy, std::int64_t next) {
  if (next - legacy.base >= static_cast<std::int64_t>(kRefillAt))
    legacy.base = next;
}

// The bytes at the read position as the old window held them.
inline std::string_view legacyLine(const LogReader& reader, const LegacyWindow& legacy) {
  std::string_view line = currentLine(reader);
  std::int64_t ahead = legacy.base + static_cast<std::int64_t>(kWindowSize) - readOffset(reader);
  if (ahead < 0)
    ahead = 0;
  return line.substr(0, static_cast<std::size_t>(
                            std::min<std::int64_t>(ahead, static_cast<std::int64_t>(line.size()))));
}

// Each step below is false on a read failure (a refill that failed).
// Advances to the line's CR or LF (or the end of the log), refilling on the way.
bool toLineEnd(LogReader& reader);
// Steps over one line end (CR LF counts as one), then refills when due.
bool pastLineEnd(LogReader& reader);
// to line end, then past line end.
bool nextLine(LogReader& reader);
// Advances pos by count bytes (a marker line, say), then refills when due.
bool advance(LogReader& reader, std::size_t count);

// The line tests at the read position. number is meaningful only for a header.
inline int headerAt(const LogReader& reader, Layout layoutCode, std::int32_t& number) {
  std::string_view line = currentLine(reader);
  if (!mayBeHeader(line, layoutCode))
    return -1;
  // A line of a layout with a mark column that gets here holds the mark: its columns are read
  // straight, with the same result.
  if (layoutCode == kHLayout || layoutCode == kCompactLayout)
    return isMarkedHeader(line, layoutCode, number);
  return isHeader(line, layoutCode, number);
}
inline std::size_t markerAt(const LogReader& reader, const MarkerList& markers) {
  std::string_view line = currentLine(reader);
  if (line.empty() || !mayStartMarker(markers, static_cast<unsigned char>(line[0])))
    return 0;
  return markerLineLength(line, bytesToEnd(reader), markers);
}

// Why a file could not be opened or read, in plain words ("No such file or directory").
struct OpenFailure {
  bool missing = false;  // the file does not exist
  std::string reason;
};

// Opens the file for reading and reads its first window; false on failure (also when it is no
// regular file), without a message; failure, when given, receives the reason. size receives
// the file's length. Used for the configuration file.
bool openForReading(const std::string& path, LogReader& reader, OpenFailure* failure = nullptr);
// The same for a file the run has guarded: the reader reads through the guard's own
// descriptor, so it reads exactly the file that is locked, and never closes it.
bool openGuardedForReading(platform::GuardedFile& guard, LogReader& reader);

// Opens a log and finds its first header in its first 15190 bytes: the layout code, with the
// reader at that header and firstNumber recorded; kNoLayout after reporting "non file err",
// "file title err" or "infile err" (a log of 2 GiB or more), or kNoLayout without a text of its
// own on a read failure. Each failure also names the log and the reason on standard error.
Layout openLog(const std::string& path, LogReader& reader);
// The same for a log the run has guarded (it is then known to be a regular file), read through
// the guard's descriptor.
Layout openGuardedLog(platform::GuardedFile& guard, LogReader& reader);

// Writes "logfold: <path>: cannot be read: <reason>" on standard error (a read failure of the
// log or the configuration file).
void reportReadFailure(const std::string& path, int systemError);

// Back to the first header of a log opened by openLog or openGuardedLog, exactly as opening
// left the reader: the layout code, or kNoLayout on a read failure.
Layout returnToFirstHeader(LogReader& reader);

void closeLog(LogReader& reader);
