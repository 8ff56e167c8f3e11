// Line copying through the reader's window.
#include "logfold/log_copy.h"

#include <algorithm>
#include <span>

namespace {

constexpr char kEndOfFileMark = '\x1a';

// The bytes of the line that the window holds from the read position: those of its part of the
// log, short of the end-of-file mark when that is the log's last byte (the mark is no byte of
// the line).
std::string_view lineBytesInWindow(const LogReader& reader) {
  std::string_view rest = currentLine(reader);
  const bool reachesLogEnd =
      readOffset(reader) + static_cast<std::int64_t>(rest.size()) == reader.size;
  if (reachesLogEnd && !rest.empty() && rest.back() == kEndOfFileMark)
    rest.remove_suffix(1);
  return rest;
}

// Whether the read position stands at the end-of-file mark that is the log's last byte.
bool atEndOfFileMark(const LogReader& reader) {
  return readOffset(reader) == reader.size - 1 && reader.pos < dataEnd(reader) &&
         reader.window[reader.pos] == kEndOfFileMark;
}

// Copies the bytes of the line at the read position up to its CR or LF, the end of the log or
// the end-of-file mark that ends the log, through as many windows as the line takes; the read
// position is left there. hasText receives whether the line had a byte. False on a read or
// write failure.
bool copyLineBytes(LogReader& reader, OutputBuffer& out, bool& hasText) {
  hasText = false;
  for (;;) {
    const std::string_view rest = lineBytesInWindow(reader);
    const std::size_t limit =
        reader.pos < reader.refillAt ? std::min(rest.size(), reader.refillAt - reader.pos) : 0;
    const std::size_t take =
        findLineEnd(reinterpret_cast<const unsigned char*>(rest.data()), limit);
    hasText = hasText || take > 0;
    if (!putBytes(out, rest.substr(0, take)))
      return false;
    reader.pos += take;
    if (take < limit || atEndOfLog(reader))
      return true;
    // Short of the refill point only the end-of-file mark stops the line; anywhere else the
    // window ran out before the log did.
    if (reader.pos < reader.refillAt)
      return atEndOfFileMark(reader);
    if (!refill(reader))
      return false;
  }
}

// Steps over the end-of-file mark at the read position and writes it after the line end
// (alone when the line had no byte), so that it stays the last byte and still ends the file.
bool writeEndOfFileMark(LogReader& reader, OutputBuffer& out, bool hasText) {
  ++reader.pos;
  return (!hasText || putLineEnd(out)) && putBytes(out, std::string_view(&kEndOfFileMark, 1));
}

}  // namespace

bool copyLine(LogReader& reader, OutputBuffer& out) {
  bool hasText = false;
  if (!copyLineBytes(reader, out, hasText))
    return false;
  if (atEndOfFileMark(reader))
    return writeEndOfFileMark(reader, out, hasText);
  return pastLineEnd(reader) && putLineEnd(out);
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
bool refillRunWhenDue(LogReader& reader, LineRun& run) {
  if (reader.pos < reader.refillAt)
    return true;
  if (!flushRun(run, reader) || !refill(reader))
    return false;
  run.start = reader.pos;
  return true;
}

}  // namespace

bool takeLine(LogReader& reader, LineRun& run) {
  std::size_t limit = std::min(dataEnd(reader), reader.refillAt);
  if (reader.pos < limit) {
    std::size_t lineEnd = lineEndBefore(reader, limit);
    if (lineEnd < limit)
      return passLineEnd(reader, run, lineEnd) && refillRunWhenDue(reader, run);
  }
  // A line that runs on past the refill point, or the log's last line: copied on its own.
  if (!flushRun(run, reader))
    return false;
  bool passed = run.out != nullptr ? copyLine(reader, *run.out) : skipLine(reader);
  run.start = reader.pos;
  return passed;
}

namespace {

// Passes the run of ordinary lines at the read position (its first line tested or not, see
// ordinaryRunEnd); took receives whether a line was passed. False on a read failure.
bool passOrdinaryRun(LogReader& reader, LineRun& run, const ordinarylines::FirstByteSet& tested,
                     bool testFirst, bool& took) {
  const std::size_t limit = std::min(dataEnd(reader), reader.refillAt);
  const std::size_t next =
      ordinarylines::ordinaryRunEnd(reader.window.data(), reader.pos, limit, tested, testFirst);
  took = next != reader.pos;
  reader.pos = next;
  return !took || refillRunWhenDue(reader, run);
}

}  // namespace

bool takeOrdinaryLines(LogReader& reader, LineRun& run, const ordinarylines::FirstByteSet& tested,
                       bool& took) {
  return passOrdinaryRun(reader, run, tested, true, took);
}

bool takeTestedLine(LogReader& reader, LineRun& run, const ordinarylines::FirstByteSet& tested) {
  bool took = false;
  if (!passOrdinaryRun(reader, run, tested, false, took))
    return false;
  return took || takeLine(reader, run);
}

bool leaveOut(LogReader& reader, LineRun& run, std::size_t count) {
  if (!flushRun(run, reader))
    return false;
  bool advanced = advance(reader, count);
  run.start = reader.pos;
  return advanced;
}
