// Line reading with the end flag, and line writing, over buffered raw files.
#include "ageoff/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ageoff {

namespace {

constexpr unsigned char kEscape = 0x1b;

void forgetBreaks(LogReader& log) {
  log.breaks.reset(log.block.first(log.fill));
  log.breakSearchedFrom = 1;
  log.nextBreak = 0;
}

// Ends the reading: no more bytes, after a read failure when failed.
bool endOfSource(LogReader& log, bool failed, int systemError) {
  log.readFailed = failed;
  log.readSystemError = systemError;
  log.sourceDone = true;
  log.mapped.unmap();
  log.block = {};
  log.position = log.fill = 0;
  forgetBreaks(log);
  return false;
}

// The next block mapped, when it lies whole inside the log as it is now.
bool mapNextBlock(LogReader& log) {
  // (map refuses an offset out of line with the mapping, as after a short read.)
  if (!log.mapped.map(log.file, log.blockEnd, kMappedBlockBytes))
    return false;
  log.block = log.mapped.bytes();
  return true;
}

// The next block read into the buffer, from where the last block ended; its length, 0 at the
// end of the log, or -1.
std::int64_t readNextBlock(LogReader& log) {
  if (log.filePosition != log.blockEnd) {
    if (log.file.seek(log.blockEnd, platform::SeekFrom::Start) != log.blockEnd)
      return -1;
    log.filePosition = log.blockEnd;
  }
  std::int64_t got = log.file.read(log.buffer);
  if (got > 0) {
    log.filePosition += got;
    log.block = std::span<const unsigned char>(log.buffer.data(), static_cast<std::size_t>(got));
  }
  return got;
}

bool refill(LogReader& log) {
  if (log.sourceDone)
    return false;
  // The mapped block just used up must still be the log's: a log cut short under it showed
  // zeros where its bytes were, and the run must not take them for the log.
  if (!log.mapped.intact(log.file))
    return endOfSource(log, true, 0);
  errno = 0;
  std::size_t got = 0;
  if (mapNextBlock(log)) {
    got = log.block.size();
  } else {
    std::int64_t read = readNextBlock(log);
    if (read <= 0)
      return endOfSource(log, read < 0, read < 0 ? errno : 0);
    got = static_cast<std::size_t>(read);
  }
  log.blockEnd += static_cast<std::int64_t>(got);
  log.position = 0;
  log.fill = got;
  forgetBreaks(log);
  if (log.watchEscapes && !log.escapeSeen)
    log.escapeSeen = std::memchr(log.block.data(), kEscape, log.fill) != nullptr;
  return true;
}

// The line from the current position read across the end of the buffer (or at the end of the
// log), piece by piece into line.
void readLineAcrossBlocks(LogReader& log, Line& line) {
  line.length = 0;
  while (line.length < kLinePieceBytes) {
    if (log.position == log.fill && !refill(log)) {
      log.endFlag = true;
      break;
    }
    const unsigned char* start = log.block.data() + log.position;
    std::size_t available = std::min(kLinePieceBytes - line.length, log.fill - log.position);
    const void* lineFeed = std::memchr(start, '\n', available);
    std::size_t take =
        lineFeed == nullptr
            ? available
            : static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - start) + 1;
    std::memcpy(line.bytes.data() + line.length, start, take);
    line.length += take;
    log.position += take;
    if (lineFeed != nullptr)
      break;
  }
  line.bytes[line.length] = 0;
}

}  // namespace

bool openLog(LogReader& log, const std::string& path) {
  log.position = log.fill = 0;
  log.mapped.unmap();
  log.block = {};
  log.blockEnd = log.filePosition = 0;
  log.endFlag = log.readFailed = log.sourceDone = false;
  log.readSystemError = 0;
  log.key = {};
  log.escapeSeen = false;
  log.openSystemError = 0;
  forgetBreaks(log);
  log.openError = platform::openRegularInput(log.file, path, &log.openSystemError);
  if (log.openError != platform::GuardError::none)
    return false;
  log.buffer.resize(kReadBlockBytes);
  return true;
}

std::span<const unsigned char> readLineAtBlockEnd(LogReader& log, Line& spare) {
  if (log.position == log.fill && refill(log)) {
    if (std::span<const unsigned char> whole = takeWholeLine(log); !whole.empty())
      return whole;
  }
  readLineAcrossBlocks(log, spare);
  return spare.view();
}

void readLine(LogReader& log, Line& line) {
  std::span<const unsigned char> read = readLineView(log, line);
  if (read.data() != line.bytes.data())
    line.assign(read);
}

bool copyRemainingBytes(LogReader& log, LineSink& out) {
  bool written = !out.failed();
  do {
    std::span<const unsigned char> held = log.block.subspan(log.position, log.fill - log.position);
    written = writeBytes(out, held) && written;
    log.position = log.fill;
  } while (written && refill(log));
  log.endFlag = true;
  return written;
}

bool writeLine(LineSink& out, const Line& line) {
  return writeBytes(out, line.view());
}

bool writeBytes(LineSink& out, std::span<const unsigned char> bytes) {
  if (bytes.empty())
    return !out.failed();
  out.bytes += bytes.size();
  return out.writer == nullptr || out.writer->put(bytes);
}

}  // namespace ageoff
