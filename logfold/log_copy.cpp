// Line copying through the reader's window.
#include "logfold/log_copy.h"

#include <algorithm>
#include <span>

namespace {

constexpr char kEndOfFileMark = '\x1a';

}  // namespace

int copyLine(LogReader& reader, OutputBuffer& out) {
  bool hasText = false;
  bool markAtEnd = false;
  for (;;) {
    std::string_view rest = currentLine(reader);
    std::size_t limit =
        reader.pos < reader.refillAt ? std::min(rest.size(), reader.refillAt - reader.pos) : 0;
    std::size_t take = findLineEnd(reinterpret_cast<const unsigned char*>(rest.data()), limit);
    bool found = take < limit;
    std::string_view chunk = rest.substr(0, take);
    // The end-of-file mark that ends the log stays its last byte, after the line end.
    if (!found && readOffset(reader) + static_cast<std::int64_t>(take) >= reader.size &&
        !chunk.empty() && chunk.back() == kEndOfFileMark) {
      chunk.remove_suffix(1);
      markAtEnd = true;
    }
    hasText = hasText || !chunk.empty();
    if (!putBytes(out, chunk))
      return -1;
    reader.pos += take;
    if (found || atEndOfLog(reader))
      break;
    if (reader.pos < reader.refillAt || refill(reader) < 0)
      return -1;
  }
  if (pastLineEnd(reader) < 0)
    return -1;
  if ((hasText || !markAtEnd) && !putLineEnd(out))
    return -1;
  if (markAtEnd && !putBytes(out, std::string_view(&kEndOfFileMark, 1)))
    return -1;
  return 0;
}

LineRun startRun(const LogReader& reader, OutputBuffer* out) {
  return LineRun{out, reader.pos};
}

bool flushRun(LineRun& run, const LogReader& reader) {
  bool written = true;
  if (run.out != nullptr) {
    std::span<const unsigned char> bytes(reader.window.data() + run.start, reader.pos - run.start);
    written = bytes.empty() ? !run.out->failed : putBytes(*run.out, bytes);
  }
  run.start = reader.pos;
  return written;
}

namespace {

// Steps past the line end at lineEnd. A CR LF stays in the run as it is; any other line end
// is written as CR LF.
bool passLineEnd(LogReader& reader, LineRun& run, std::size_t lineEnd) {
  std::size_t end = dataEnd(reader);
  if (reader.window[lineEnd] == '\r' && lineEnd + 1 < end && reader.window[lineEnd + 1] == '\n') {
    reader.pos = lineEnd + 2;
    return true;
  }
  reader.pos = lineEnd;
  if (!flushRun(run, reader) || (run.out != nullptr && !putLineEnd(*run.out)))
    return false;
  reader.pos = lineEnd + 1;
  run.start = reader.pos;
  return true;
}

// Refills the window once the read position reaches the refill point, as stepping past a
// line end does; the run is written out first, since the refill moves the bytes.
int refillRunWhenDue(LogReader& reader, LineRun& run) {
  if (reader.pos < reader.refillAt)
    return 0;
  if (!flushRun(run, reader) || refill(reader) < 0)
    return -1;
  run.start = reader.pos;
  return 0;
}

}  // namespace

int takeLine(LogReader& reader, LineRun& run) {
  std::size_t limit = std::min(dataEnd(reader), reader.refillAt);
  if (reader.pos < limit) {
    std::size_t lineEnd = lineEndBefore(reader, limit);
    if (lineEnd < limit) {
      if (!passLineEnd(reader, run, lineEnd))
        return -1;
      return refillRunWhenDue(reader, run);
    }
  }
  // A line that runs on past the refill point, or the log's last line: copied on its own.
  if (!flushRun(run, reader))
    return -1;
  int passed = run.out != nullptr ? copyLine(reader, *run.out) : skipLine(reader);
  run.start = reader.pos;
  return passed;
}

int leaveOut(LogReader& reader, LineRun& run, std::size_t count) {
  if (!flushRun(run, reader))
    return -1;
  int advanced = advance(reader, count);
  run.start = reader.pos;
  return advanced;
}
