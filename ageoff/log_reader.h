// Reading a log line by line into the current line, with the end flag of the log, and
// writing a line out. Files are raw bytes both ways: nothing is translated.
//
// The end flag follows the stream convention the ager was built on: it is raised only by a
// read that runs out of bytes. After the last complete line the flag is still clear; the next
// read yields an empty line and raises it. A read that runs out of bytes in the middle of a
// line yields the partial line and raises the flag.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ageoff/line.h"
#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/line_breaks.h"
#include "platform/mapped_window.h"
#include "platform/safe_rewrite.h"

namespace ageoff {

// The key of the plain-layout message last found by nextPlainStart: three or five bytes of
// its start line (fewer when the line is shorter).
struct MessageKey {
  std::array<unsigned char, 5> bytes{};
  std::size_t length = 0;
  std::span<const unsigned char> view() const { return {bytes.data(), length}; }
};

// The log is read in blocks of 1 MiB (few system calls, and a line seldom runs across the end
// of a block), and a line that lies whole in the block is looked at where it lies: its end is
// found with the marks of every CR and LF of the block.
inline constexpr std::size_t kReadBlockBytes = 1024 * 1024;
// A block that lies whole inside the log is mapped instead of read, where the system can (no
// copy out of the system's cache); the rest of the log, from the first block that does not
// (the last, at most), is read.
inline constexpr std::size_t kMappedBlockBytes = 4 * 1024 * 1024;

struct LogReader {
  platform::File file;
  std::vector<unsigned char> buffer;     // the block when it is read
  platform::MappedWindow mapped;         // the block when it is mapped
  std::span<const unsigned char> block;  // the current block, read or mapped
  std::int64_t blockEnd = 0;             // file offset just past the block
  std::int64_t filePosition = 0;         // where the next read of the file begins
  std::size_t position = 0;
  std::size_t fill = 0;
  // The CR and LF bytes of block[0, fill), and the one found last: no CR or LF lies in
  // [breakSearchedFrom, nextBreak), and nextBreak holds one (or is fill). A range with
  // breakSearchedFrom > nextBreak knows nothing.
  platform::LineBreakFinder breaks;
  std::size_t breakSearchedFrom = 1;
  std::size_t nextBreak = 0;
  bool endFlag = false;     // raised by a read that ran out of bytes
  bool readFailed = false;  // the system reported a read error (the flag is raised too)
  int readSystemError = 0;  // errno of that read error
  bool sourceDone = false;  // no further bytes will come from the file
  MessageKey key;
  // When watchEscapes is set, escapeSeen tells whether a block read so far holds an ESC byte,
  // with which every passage marker begins.
  bool watchEscapes = false;
  bool escapeSeen = false;
  platform::GuardError openError = platform::GuardError::none;  // why openLog failed
  int openSystemError = 0;
};

// Where copied lines go: a file's writer, or nowhere (a dry run), when they are only counted.
// Either way bytes is what the file would have grown by.
struct LineSink {
  platform::BufferedWriter* writer = nullptr;
  std::uint64_t bytes = 0;
  // True when a write to the writer failed (never for a sink that only counts).
  bool failed() const { return writer != nullptr && writer->failed(); }
};

// Opens the log for reading from its start; false when it cannot be opened or is not a
// regular file (a FIFO would block the run, a device would never end), with the reason in
// openError.
bool openLog(LogReader& log, const std::string& path);

// Reads the next line (or piece of a line) into line.
void readLine(LogReader& log, Line& line);

// Reads the next line (or piece) exactly as readLine does, without copying it when it lies
// whole in the read buffer: the view then points into the buffer and stays valid until the
// next read. Otherwise the line is read into spare, and the view shows spare.
inline std::span<const unsigned char> readLineView(LogReader& log, Line& spare);

// The next line read where the buffer ends: after reading the next block when the buffer is
// used up, or across the end of the buffer (or at the end of the log) into spare, piece by
// piece.
std::span<const unsigned char> readLineAtBlockEnd(LogReader& log, Line& spare);

// The end (one past its LF, or the end of a whole 2049-byte piece) of the line that begins at
// the current position, when that line lies whole in the read buffer; 0 when it does not (it
// runs on past the buffered bytes, or nothing is buffered).
inline std::size_t wholeLineEnd(LogReader& log);

// Moves the position past the lines that follow for as long as each lies whole in the read
// buffer and skip(line) holds, as reading them one by one would; true when it moved.
template <typename Skip>
bool skipLines(LogReader& log, Skip skip);

// Writes, as one run of bytes, the lines that follow for as long as each lies whole in the
// read buffer and ordinary(line) holds; the same bytes as reading and writing them one by one.
// The position is left at the first line that is not written (none of these lines raises the
// end flag). True when the lines were written (false when a write failed).
template <typename Ordinary>
bool copyOrdinaryLines(LogReader& log, LineSink& out, Ordinary ordinary);

// Writes every byte of the log from the current position to its end, unchanged, and raises the
// end flag: the same bytes as reading and writing line after line, without splitting them.
// True when every byte was written (a read failure shows in readFailed).
bool copyRemainingBytes(LogReader& log, LineSink& out);

// Writes the line; true when this write and every earlier one to the same writer succeeded
// (always for a sink that only counts). An empty line writes nothing.
bool writeLine(LineSink& out, const Line& line);
bool writeBytes(LineSink& out, std::span<const unsigned char> bytes);

// The first CR or LF of the buffer at or after from (fill when there is none), from what the
// last search found when that settles it.
inline std::size_t nextBreakFrom(LogReader& log, std::size_t from) {
  if (from < log.breakSearchedFrom || from > log.nextBreak) {
    log.breakSearchedFrom = from;
    log.nextBreak = log.breaks.next(from);
  }
  return log.nextBreak;
}

// One past the first LF of buffer[from, limit), or 0 when there is none. Most CRs are the CR
// of a CR LF, which settles the line without looking for the next mark.
inline std::size_t lineFeedEnd(LogReader& log, std::size_t from, std::size_t limit) {
  for (std::size_t at = nextBreakFrom(log, from); at < limit; at = nextBreakFrom(log, at + 1)) {
    if (log.block[at] == '\n')
      return at + 1;
    if (at + 1 < limit && log.block[at + 1] == '\n')
      return at + 2;
  }
  return 0;
}

// wholeLineEnd where the first CR or LF after the position does not settle it: a line of
// lone CRs, a line longer than a piece, the end of the buffer.
inline std::size_t wholeLineEndSearched(LogReader& log) {
  if (log.position >= log.fill)
    return 0;
  std::size_t left = log.fill - log.position;
  std::size_t limit = log.position + (left < kLinePieceBytes ? left : kLinePieceBytes);
  std::size_t end = lineFeedEnd(log, log.position, limit);
  if (end == 0 && limit - log.position == kLinePieceBytes)
    end = limit;
  return end;
}

// Most lines end in the first CR or LF after their start, an LF or a CR LF, within a piece.
inline std::size_t wholeLineEnd(LogReader& log) {
  std::size_t at = nextBreakFrom(log, log.position);
  std::size_t end = 0;
  if (at < log.fill && log.block[at] == '\n')
    end = at + 1;
  else if (at + 1 < log.fill && log.block[at + 1] == '\n')
    end = at + 2;
  if (end != 0 && end - log.position <= kLinePieceBytes)
    return end;
  return wholeLineEndSearched(log);
}

// The next line when it lies whole in the buffer (empty, and the position unchanged, when it
// does not).
inline std::span<const unsigned char> takeWholeLine(LogReader& log) {
  std::size_t end = wholeLineEnd(log);
  if (end == 0)
    return {};
  std::span<const unsigned char> line(log.block.data() + log.position, end - log.position);
  log.position = end;
  return line;
}

inline std::span<const unsigned char> readLineView(LogReader& log, Line& spare) {
  std::span<const unsigned char> whole = takeWholeLine(log);
  return whole.empty() ? readLineAtBlockEnd(log, spare) : whole;
}

template <typename Skip>
bool skipLines(LogReader& log, Skip skip) {
  std::size_t start = log.position;
  for (std::size_t end = wholeLineEnd(log); end != 0; end = wholeLineEnd(log)) {
    if (!skip(std::span<const unsigned char>(log.block.data() + log.position, end - log.position)))
      break;
    log.position = end;
  }
  return log.position != start;
}

template <typename Ordinary>
bool copyOrdinaryLines(LogReader& log, LineSink& out, Ordinary ordinary) {
  std::size_t start = log.position;
  skipLines(log, ordinary);
  return writeBytes(out,
                    std::span<const unsigned char>(log.block.data() + start, log.position - start));
}

}  // namespace ageoff
