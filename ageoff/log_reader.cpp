// Line reading with the end flag, and line writing, over buffered raw files.
#include "ageoff/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ageoff {

namespace {

constexpr unsigned char kEscape = 0x1b;

void forgetBreaks(LogReader& log) {
  log.breaks.reset(std::span<const unsigned char>(log.buffer.data(), log.fill));
  log.breakSearchedFrom = 1;
  log.nextBreak = 0;
}

bool refill(LogReader& log) {
  if (log.sourceDone)
    return false;
  errno = 0;
  std::int64_t got = log.file.read(log.buffer);
  if (got <= 0) {
    log.readFailed = got < 0;
    log.readSystemError = got < 0 ? errno : 0;
    log.sourceDone = true;
    log.position = log.fill = 0;
    forgetBreaks(log);
    return false;
  }
  log.position = 0;
  log.fill = static_cast<std::size_t>(got);
  forgetBreaks(log);
  if (log.watchEscapes && !log.escapeSeen)
    log.escapeSeen = std::memchr(log.buffer.data(), kEscape, log.fill) != nullptr;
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
    const unsigned char* start = log.buffer.data() + log.position;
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
    std::span<const unsigned char> held(log.buffer.data() + log.position, log.fill - log.position);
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
