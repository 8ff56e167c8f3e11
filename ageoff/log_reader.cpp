// Line reading with the end flag, and line writing, over buffered raw files.
#include "ageoff/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ageoff {

namespace {

constexpr std::size_t kReadBlockBytes = 256 * 1024;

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
    return false;
  }
  log.position = 0;
  log.fill = static_cast<std::size_t>(got);
  return true;
}

}  // namespace

bool openLog(LogReader& log, const std::string& path) {
  log.position = log.fill = 0;
  log.endFlag = log.readFailed = log.sourceDone = false;
  log.readSystemError = 0;
  log.key = {};
  log.openSystemError = 0;
  log.openError = platform::openRegularInput(log.file, path, &log.openSystemError);
  if (log.openError != platform::GuardError::none)
    return false;
  log.buffer.resize(kReadBlockBytes);
  return true;
}

void readLine(LogReader& log, Line& line) {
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

std::span<const unsigned char> readLineView(LogReader& log, Line& spare) {
  if (log.position < log.fill) {
    const unsigned char* start = log.buffer.data() + log.position;
    std::size_t available = std::min(kLinePieceBytes, log.fill - log.position);
    const void* lineFeed = std::memchr(start, '\n', available);
    if (lineFeed != nullptr || available == kLinePieceBytes) {
      std::size_t take =
          lineFeed == nullptr
              ? available
              : static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - start) + 1;
      log.position += take;
      return {start, take};
    }
  }
  // The line runs on past the buffered bytes, or the buffer is empty: read it into spare.
  readLine(log, spare);
  return spare.view();
}

bool copyRemainingBytes(LogReader& log, LineSink& out) {
  bool failed = out.failed();
  do {
    std::span<const unsigned char> held(log.buffer.data() + log.position, log.fill - log.position);
    failed = writeBytes(out, held) || failed;
    log.position = log.fill;
  } while (!failed && refill(log));
  log.endFlag = true;
  return failed;
}

bool writeLine(LineSink& out, const Line& line) {
  return writeBytes(out, line.view());
}

bool writeBytes(LineSink& out, std::span<const unsigned char> bytes) {
  if (bytes.empty())
    return out.failed();
  out.bytes += bytes.size();
  return out.writer != nullptr && !out.writer->put(bytes);
}

}  // namespace ageoff
