// The one buffered reader every walk over a log (or the configuration file) goes through: a
// window of the file's bytes from `base` on, refilled from the current position whenever the
// position comes near the window's end, so that a line test at a line start always has the
// bytes it looks at in memory and a run needs the same memory for a log of any size.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logfold/line_recognition.h"
#include "platform/file.h"
#include "platform/safe_rewrite.h"

inline constexpr std::size_t kWindowSize = 15360;
// A position that reaches this point is refilled: 170 bytes stay ahead of any line start.
inline constexpr std::size_t kRefillAt = 15190;
// The largest log the 32-bit offsets of the log formats can address.
inline constexpr std::int64_t kLargestLog = 2147483647;

struct LogReader {
  platform::File file;
  std::int64_t size = 0;  // length of the file, taken when it is opened
  std::int64_t base = 0;  // file offset of the window's first byte
  std::size_t pos = 0;    // read position within the window
  std::size_t filled = 0;
  // A caller may read in smaller windows (windowLimit <= kWindowSize, refillAt below it).
  std::size_t windowLimit = kWindowSize;
  std::size_t refillAt = kRefillAt;
  std::int32_t firstNumber = 0;  // number of the first header, recorded by openLog
  std::array<unsigned char, kWindowSize> window{};
};

// Moves the window to the read position: base += pos, pos = 0, and reads the window. -1 on a
// read failure, also when the file holds fewer bytes than its size promised.
int refill(LogReader& reader);
// Back to the start of the file: base = 0, pos = 0, refill.
int rewindLog(LogReader& reader);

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
  return std::min<std::size_t>(reader.filled, static_cast<std::size_t>(std::min<std::int64_t>(
                                                  inLog, static_cast<std::int64_t>(kWindowSize))));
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

// Advances to the line's CR or LF (or the end of the log), refilling on the way.
int toLineEnd(LogReader& reader);
// Steps over one line end (CR LF counts as one), then refills when due.
int pastLineEnd(LogReader& reader);
// to line end, then past line end.
int nextLine(LogReader& reader);
// Advances pos by count bytes (a marker line, say), then refills when due.
int advance(LogReader& reader, std::size_t count);

// The line tests at the read position.
inline int headerAt(const LogReader& reader, int layoutCode, std::int32_t& number) {
  return isHeader(currentLine(reader), layoutCode, number);
}
inline std::size_t markerAt(const LogReader& reader, const MarkerList& markers) {
  return markerLineLength(currentLine(reader), bytesToEnd(reader), markers);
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
// reader at that header and firstNumber recorded; -1 after reporting "non file err",
// "file title err" or "infile err" (a log of 2 GiB or more), or -1 without a text of its own on
// a read failure. Each failure also names the log and the reason on standard error.
int openLog(const std::string& path, LogReader& reader);
// The same for a log the run has guarded (it is then known to be a regular file), read through
// the guard's descriptor.
int openGuardedLog(platform::GuardedFile& guard, LogReader& reader);

// Writes "logfold: <path>: cannot be read: <reason>" on standard error (a read failure of the
// log or the configuration file).
void reportReadFailure(const std::string& path, int systemError);

// Back to the first header of a log opened by openLog or openGuardedLog, exactly as opening
// left the reader: the layout code, or -1 on a read failure.
int returnToFirstHeader(LogReader& reader);

void closeLog(LogReader& reader);
