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
#include "platform/safe_rewrite.h"

namespace ageoff {

// The key of the plain-layout message last found by nextPlainStart: three or five bytes of
// its start line (fewer when the line is shorter).
struct MessageKey {
  std::array<unsigned char, 5> bytes{};
  std::size_t length = 0;
  std::span<const unsigned char> view() const { return {bytes.data(), length}; }
};

struct LogReader {
  platform::File file;
  std::vector<unsigned char> buffer;
  std::size_t position = 0;
  std::size_t fill = 0;
  bool endFlag = false;     // raised by a read that ran out of bytes
  bool readFailed = false;  // the system reported a read error (the flag is raised too)
  int readSystemError = 0;  // errno of that read error
  bool sourceDone = false;  // no further bytes will come from the file
  MessageKey key;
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
std::span<const unsigned char> readLineView(LogReader& log, Line& spare);

// Writes every byte of the log from the current position to its end, unchanged, and raises the
// end flag: the same bytes as reading and writing line after line, without splitting them.
// True when a write failed (a read failure shows in readFailed).
bool copyRemainingBytes(LogReader& log, LineSink& out);

// Writes the line; true when this write (or an earlier one to the same writer) failed.
// An empty line writes nothing.
bool writeLine(LineSink& out, const Line& line);
bool writeBytes(LineSink& out, std::span<const unsigned char> bytes);

}  // namespace ageoff
