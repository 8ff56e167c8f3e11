// Block reading and line splitting for the jobs of TABULO.
#include "tabulo32/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tabulo32 {

namespace {

// Reads the next block; false at the end of the input or on a read failure.
bool refill(LineReader& reader) {
  if (reader.atEnd || reader.file == nullptr) {
    reader.atEnd = true;
    return false;
  }
  std::int64_t got = reader.file->read(reader.buffer);
  reader.position = 0;
  reader.fill = got > 0 ? static_cast<std::size_t>(got) : 0;
  if (got <= 0) {
    reader.failed = got < 0;
    reader.atEnd = true;
    return false;
  }
  return true;
}

bool haveByte(LineReader& reader) {
  return reader.position < reader.fill || refill(reader);
}

// After a CR: a LF that follows it belongs to the same line end.
void takeLineFeed(LineReader& reader) {
  if (haveByte(reader) && reader.buffer[reader.position] == '\n') {
    ++reader.position;
    ++reader.consumed;
  }
}

// Passes over the rest of the current line and its line end.
void skipRestOfLine(LineReader& reader) {
  while (haveByte(reader)) {
    const unsigned char* start = reader.buffer.data() + reader.position;
    std::size_t available = reader.fill - reader.position;
    const void* cr = std::memchr(start, '\r', available);
    if (cr == nullptr) {
      reader.position = reader.fill;
      reader.consumed += available;
      continue;
    }
    std::size_t taken = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - start) + 1;
    reader.position += taken;
    reader.consumed += taken;
    takeLineFeed(reader);
    break;
  }
  reader.midLine = false;
}

// Reads bytes of the current line until its CR, a full piece or the end of the input.
std::size_t readPiece(LineReader& reader, LineBuffer& line) {
  bool continuation = reader.midLine;
  line.length = 0;
  line.complete = false;
  for (;;) {
    if (!haveByte(reader)) {
      reader.midLine = false;
      // The input ends inside the line. A line without a line end is not returned; only the
      // tail of one whose first pieces went out already is, so that it is not cut short.
      if (!continuation)
        line.length = 0;
      line.complete = true;
      return line.length;
    }
    const unsigned char* start = reader.buffer.data() + reader.position;
    std::size_t room = kLineCapacity - line.length;
    std::size_t scan = std::min(room, reader.fill - reader.position);
    const void* cr = std::memchr(start, '\r', scan);
    std::size_t taken =
        cr == nullptr ? scan
                      : static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - start);
    std::memcpy(line.bytes.data() + line.length, start, taken);
    line.length += taken;
    reader.position += taken;
    reader.consumed += taken;
    if (cr != nullptr) {
      line.bytes[line.length++] = '\n';
      ++reader.position;
      ++reader.consumed;
      takeLineFeed(reader);
      line.complete = true;
      reader.midLine = false;
      return line.length;
    }
    if (line.length == kLineCapacity) {
      reader.midLine = true;
      return line.length;
    }
  }
}

}  // namespace

bool startReader(LineReader& reader, platform::File* file, std::uint64_t start) {
  reader.file = file;
  reader.fill = 0;
  reader.position = 0;
  reader.consumed = start;
  reader.atEnd = file == nullptr;
  reader.failed = false;
  reader.midLine = false;
  if (file != nullptr &&
      file->seek(static_cast<std::int64_t>(start), platform::SeekFrom::Start) < 0) {
    reader.atEnd = true;
    return false;
  }
  // A LF at the very start of the input is the tail of a line end cut off before it.
  if (start == 0)
    takeLineFeed(reader);
  return true;
}

std::size_t readLine(LineReader& reader, LineBuffer& line) {
  if (reader.midLine)
    skipRestOfLine(reader);
  return readPiece(reader, line);
}

std::uint64_t nextLineOffset(LineReader& reader) {
  if (reader.midLine)
    skipRestOfLine(reader);
  return reader.consumed;
}

std::size_t readLineContinuation(LineReader& reader, LineBuffer& line) {
  if (!reader.midLine) {
    line.length = 0;
    line.complete = true;
    return 0;
  }
  return readPiece(reader, line);
}

}  // namespace tabulo32
