// The line reader under every job: the input in 32768-byte blocks, lines ending at CR.
//
// A line is returned with its CR turned into LF; a LF right after the CR is part of the line
// end and dropped. Both bytes count in `consumed`, which is therefore always the byte offset
// of the next line in the input once that line is asked for (nextLineOffset). Bytes after the last
// CR are never returned: an input's last line without a line end is lost, as the header lists have
// always treated it.
//
// A line longer than a LineBuffer is returned in pieces: readLine gives the first piece,
// readLineContinuation the following ones. readLine skips whatever is left of a line whose
// later pieces were not asked for, so list writers look only at a line's start while the
// conversions copy long lines whole. Memory stays constant whatever the line lengths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/file.h"

namespace tabulo32 {

inline constexpr std::size_t kBlockSize = 32768;
// Bytes of a line one piece holds, its LF included.
inline constexpr std::size_t kLineCapacity = 1299;

struct LineReader {
  platform::File* file = nullptr;  // no input: every read is at the end
  std::array<unsigned char, kBlockSize> buffer{};
  std::size_t fill = 0;
  std::size_t position = 0;
  std::uint64_t consumed = 0;  // bytes consumed so far; 64 bits, so it never wraps
  bool atEnd = false;
  bool lineFeedMayFollow = false;  // a CR was the last byte consumed
  bool failed = false;             // a read of the input failed (not the same as its end)
  int systemError = 0;             // errno of that failed read
  bool midLine = false;            // the last piece returned did not end its line
};

using Line = std::span<const unsigned char>;

struct LineBuffer {
  std::array<unsigned char, kLineCapacity> bytes{};
  std::size_t length = 0;
  bool complete = true;  // the piece ends its line (with its LF)

  std::span<const unsigned char> view() const { return {bytes.data(), length}; }
};

// Starts reading file (nullptr: no input) at byte offset start. False when the input cannot
// be positioned there.
bool startReader(LineReader& reader, platform::File* file, std::uint64_t start = 0);

// The next line (its first piece) into line; its length, 0 at the end of the input.
// readLineView gives the same piece without a copy: a view into the reader's block (or into
// spill, for a line that crosses blocks), valid until the reader is asked for more; empty at
// the end of the input. spill.complete tells whether the piece ends its line.
inline Line readLineView(LineReader& reader, LineBuffer& spill);
// The common case of readLineView on its own: true and the line in line when it lies whole in
// the current block. False when the line needs a read or a copy; the reader has then taken at
// most the LF of the previous line end, and views returned earlier are still valid.
inline bool readLineInBlock(LineReader& reader, Line& line);
std::size_t readLine(LineReader& reader, LineBuffer& line);

// Passes over what is left of a line whose later pieces are not wanted; returns the byte
// offset of the next line. Callers that note where a line starts ask here, not `consumed`.
inline std::uint64_t nextLineOffset(LineReader& reader);

// Passes over the lines of the current block that cannot be headers, so that a list writer
// looks only at the lines that may be: those with the byte mark at column first or second.
// Stops at the first such line, or else after the block's last CR, so a line that runs into
// the next block is left to readLineView. Does nothing inside a line or before its LF is
// settled. Every line passed over counts in consumed as if it had been read.
void skipToMarkedLine(LineReader& reader, unsigned char mark, std::size_t first,
                      std::size_t second);

// The next piece of the line whose previous piece was incomplete; 0 when nothing is left.
std::size_t readLineContinuation(LineReader& reader, LineBuffer& line);

// The general cases of the two calls above; the inline versions below take the common one
// (a line that lies whole in the current block) themselves.
std::uint64_t nextLineOffsetSlow(LineReader& reader);
Line readLineViewSlow(LineReader& reader, LineBuffer& spill);

// Takes the LF after a CR when the next byte is in the block; false when that needs a read.
inline bool settleInBlock(LineReader& reader) {
  if (!reader.lineFeedMayFollow)
    return true;
  if (reader.position >= reader.fill)
    return false;
  reader.lineFeedMayFollow = false;
  if (reader.buffer[reader.position] == '\n') {
    ++reader.position;
    ++reader.consumed;
  }
  return true;
}

inline std::uint64_t nextLineOffset(LineReader& reader) {
  if (!reader.midLine && settleInBlock(reader))
    return reader.consumed;
  return nextLineOffsetSlow(reader);
}

inline bool readLineInBlock(LineReader& reader, Line& line) {
  if (reader.midLine || !settleInBlock(reader) || reader.position >= reader.fill)
    return false;
  unsigned char* start = reader.buffer.data() + reader.position;
  std::size_t scan = reader.fill - reader.position;
  if (scan > kLineCapacity)
    scan = kLineCapacity;
  void* cr = std::memchr(start, '\r', scan);
  if (cr == nullptr)
    return false;
  std::size_t length = static_cast<std::size_t>(static_cast<unsigned char*>(cr) - start) + 1;
  *static_cast<unsigned char*>(cr) = '\n';
  reader.position += length;
  reader.consumed += length;
  reader.lineFeedMayFollow = true;
  line = {start, length};
  return true;
}

inline Line readLineView(LineReader& reader, LineBuffer& spill) {
  Line line;
  if (readLineInBlock(reader, line)) {
    spill.complete = true;
    return line;
  }
  return readLineViewSlow(reader, spill);
}

}  // namespace tabulo32
