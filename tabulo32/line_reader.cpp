// Block reading and line splitting for the jobs of TABULO.
//
// The common case costs no copy and no search call of its own: the line ends of a block are
// marked in one pass when it is read (block_marks.h), and a line that lies whole in the current
// block is returned as a view into the block, its CR overwritten with LF. Only a line that
// crosses a block boundary is gathered into the caller's buffer. The LF after a CR is taken
// when the next line is asked for, so that a view stays valid until then.
//
// The list writers need not split every line: skipToMarkedLine looks through the block with
// one memchr for the byte a header has at a fixed column and passes over the lines before the
// first line that has it there, counting their bytes without looking at them one by one.
#include "tabulo32/line_reader.h"

#include <algorithm>
#include <cerrno>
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
  markBlock(reader.marks, std::span<const unsigned char>(reader.buffer.data(), reader.fill));
  if (got <= 0) {
    reader.failed = got < 0;
    if (got < 0)
      reader.systemError = errno;
    reader.atEnd = true;
    return false;
  }
  return true;
}

bool haveByte(LineReader& reader) {
  return reader.position < reader.fill || refill(reader);
}

// After a CR: a LF that follows it belongs to the same line end.
void settleLineEnd(LineReader& reader) {
  if (!reader.lineFeedMayFollow)
    return;
  reader.lineFeedMayFollow = false;
  if (haveByte(reader) && reader.buffer[reader.position] == '\n') {
    ++reader.position;
    ++reader.consumed;
  }
}

// Steps past a CR at the current position.
void passCarriageReturn(LineReader& reader) {
  ++reader.position;
  ++reader.consumed;
  reader.lineFeedMayFollow = true;
  reader.midLine = false;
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
    std::size_t taken = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - start);
    reader.position += taken;
    reader.consumed += taken;
    passCarriageReturn(reader);
    return;
  }
  reader.midLine = false;
}

// Gathers bytes of the current line into line until its CR, a full piece or the end of the
// input.
std::size_t gatherPiece(LineReader& reader, LineBuffer& line, bool continuation) {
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
      passCarriageReturn(reader);
      line.complete = true;
      return line.length;
    }
    if (line.length == kLineCapacity) {
      reader.midLine = true;
      return line.length;
    }
  }
}

// The next piece of the current line: a view into the block when it lies whole there, else
// gathered into spill. Sets line.complete in spill either way.
Line nextPiece(LineReader& reader, LineBuffer& spill) {
  bool continuation = reader.midLine;
  spill.length = 0;
  spill.complete = false;
  if (reader.position < reader.fill) {
    unsigned char* start = reader.buffer.data() + reader.position;
    std::size_t scan = std::min(kLineCapacity, reader.fill - reader.position);
    std::size_t cr = findCarriageReturn(reader, reader.position, reader.position + scan);
    if (cr != reader.position + scan) {
      std::size_t length = cr - reader.position + 1;
      reader.buffer[cr] = '\n';
      reader.position += length - 1;
      reader.consumed += length - 1;
      passCarriageReturn(reader);
      spill.complete = true;
      return {start, length};
    }
    if (scan == kLineCapacity) {
      reader.position += scan;
      reader.consumed += scan;
      reader.midLine = true;
      return {start, scan};
    }
  }
  gatherPiece(reader, spill, continuation);
  return spill.view();
}

// True when a line begins at start, a byte of the block after the reader's position: it
// follows a CR (and is no LF, which would belong to that line end) or the LF of a CR LF.
// Every CR at or after the position is still in the block as read.
bool beginsLine(const LineReader& reader, std::size_t start) {
  const auto& bytes = reader.buffer;
  if (bytes[start - 1] == '\r')
    return bytes[start] != '\n';
  return bytes[start - 1] == '\n' && start - 1 > reader.position && bytes[start - 2] == '\r';
}

// Whether the mark at column of a line puts the byte at index in a line that may be a header;
// the line's start then goes into start.
bool markBeginsLine(const LineReader& reader, std::size_t index, std::size_t column,
                    std::size_t& start) {
  if (index < reader.position + column)
    return false;
  start = index - column;
  return start == reader.position || beginsLine(reader, start);
}

// Moves the reader forward to index in the block, counting the bytes passed over.
void passTo(LineReader& reader, std::size_t index) {
  reader.consumed += index - reader.position;
  reader.position = index;
}

// Passes over the lines that end in the block: up to just after its last CR, if any.
void passToLastLineEnd(LineReader& reader) {
  for (std::size_t at = reader.fill; at > reader.position; --at) {
    if (reader.buffer[at - 1] == '\r') {
      passTo(reader, at);
      reader.lineFeedMayFollow = true;
      return;
    }
  }
}

}  // namespace

std::size_t findMarkedLine(const LineReader& reader, unsigned char mark, std::size_t first,
                           std::size_t second) {
  std::size_t from = reader.position + std::min(first, second);
  while (from < reader.fill) {
    const void* hit = std::memchr(reader.buffer.data() + from, mark, reader.fill - from);
    if (hit == nullptr)
      break;
    std::size_t index =
        static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - reader.buffer.data());
    std::size_t start = 0;
    // Either start is a line of the block; the earlier is taken, so no line is passed unseen.
    if (markBeginsLine(reader, index, std::max(first, second), start) ||
        markBeginsLine(reader, index, std::min(first, second), start))
      return start;
    from = index + 1;
  }
  return kNoMarkedLine;
}

void skipToMarkedLine(LineReader& reader, unsigned char mark, std::size_t first,
                      std::size_t second) {
  if (reader.midLine || !settleInBlock(reader))
    return;
  std::size_t start = findMarkedLine(reader, mark, first, second);
  if (start != kNoMarkedLine)
    passTo(reader, start);
  else
    passToLastLineEnd(reader);
}

bool startReader(LineReader& reader, platform::File* file, std::uint64_t start) {
  reader.file = file;
  reader.fill = 0;
  reader.position = 0;
  reader.consumed = start;
  reader.atEnd = file == nullptr;
  reader.failed = false;
  reader.systemError = 0;
  reader.midLine = false;
  // A LF at the very start of the input is the tail of a line end cut off before it.
  reader.lineFeedMayFollow = start == 0;
  if (file != nullptr &&
      file->seek(static_cast<std::int64_t>(start), platform::SeekFrom::Start) < 0) {
    reader.atEnd = true;
    return false;
  }
  return true;
}

std::uint64_t nextLineOffsetSlow(LineReader& reader) {
  if (reader.midLine)
    skipRestOfLine(reader);
  settleLineEnd(reader);
  return reader.consumed;
}

Line readLineViewSlow(LineReader& reader, LineBuffer& spill) {
  nextLineOffsetSlow(reader);
  return nextPiece(reader, spill);
}

std::size_t readLine(LineReader& reader, LineBuffer& line) {
  Line piece = readLineView(reader, line);
  if (piece.data() != line.bytes.data() && !piece.empty())
    std::memcpy(line.bytes.data(), piece.data(), piece.size());
  line.length = piece.size();
  return line.length;
}

std::size_t readLineContinuation(LineReader& reader, LineBuffer& line) {
  if (!reader.midLine) {
    line.length = 0;
    line.complete = true;
    return 0;
  }
  Line piece = nextPiece(reader, line);
  if (piece.data() != line.bytes.data() && !piece.empty())
    std::memcpy(line.bytes.data(), piece.data(), piece.size());
  line.length = piece.size();
  return line.length;
}

}  // namespace tabulo32
