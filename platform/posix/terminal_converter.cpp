// Shift-JIS to the terminal's character set, one stream at a time.
#include "platform/posix/terminal_converter.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kBell = 0x07;
// The byte after ESC in the framing of a message.
constexpr unsigned char kFramingLetter = 'T';
constexpr unsigned char kUnconvertible = '?';

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// The first byte of a double-byte character.
bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A byte that may follow a lead byte.
bool isTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The bytes the converter handles itself; they never belong to a double-byte character.
bool isControl(unsigned char byte) {
  return byte == kCarriageReturn || byte == kLineFeed || byte == kEscape || byte == kBell;
}

}  // namespace

TerminalConverter::~TerminalConverter() {
  close();
}

bool TerminalConverter::open(const char* targetCodeset, TerminalSink sink) {
  close();
  conversion_ = ::iconv_open(targetCodeset, "CP932");
  if (conversion_ == kNoConversion)
    conversion_ = ::iconv_open(targetCodeset, "SHIFT_JIS");
  sink_ = sink;
  return conversion_ != kNoConversion;
}

void TerminalConverter::close() {
  if (conversion_ != kNoConversion)
    ::iconv_close(conversion_);
  conversion_ = kNoConversion;
}

bool TerminalConverter::write(std::span<const unsigned char> bytes) {
  sinkFailed_ = false;
  std::size_t at = 0;
  if (leadWaiting_ && !bytes.empty()) {
    leadWaiting_ = false;
    if (isTrailByte(bytes[0])) {
      const unsigned char character[2] = {lead_, bytes[0]};
      convertRun(character);
      at = 1;
    } else {
      putText(kUnconvertible);
    }
  }
  if (escapeWaiting_ && at < bytes.size()) {
    escapeWaiting_ = false;
    if (bytes[at] == kFramingLetter)
      ++at;
    else
      putText(kEscape);
  }
  runStart_ = at;
  while (at < bytes.size()) takeByte(bytes, at);
  convertRun(bytes.subspan(runStart_));
  return flush();
}

// Looks at the byte at `at` and moves past it (two for a double-byte character). A text byte
// joins the run; anything else first converts the run before it.
void TerminalConverter::takeByte(std::span<const unsigned char> bytes, std::size_t& at) {
  unsigned char byte = bytes[at];
  bool last = at + 1 == bytes.size();
  if (isControl(byte)) {
    convertRun(bytes.subspan(runStart_, at - runStart_));
    ++at;
    if (byte != kEscape) {
      takeControl(byte);
    } else if (last) {
      escapeWaiting_ = true;
    } else if (bytes[at] == kFramingLetter) {
      ++at;
    } else {
      putText(kEscape);
    }
    runStart_ = at;
    return;
  }
  if (!isLeadByte(byte)) {
    ++at;
    return;
  }
  if (!last && isTrailByte(bytes[at + 1])) {
    at += 2;
    return;
  }
  convertRun(bytes.subspan(runStart_, at - runStart_));
  ++at;
  if (last) {
    leadWaiting_ = true;
    lead_ = byte;
  } else {
    putText(kUnconvertible);
  }
  runStart_ = at;
}

void TerminalConverter::takeControl(unsigned char byte) {
  if (byte == kCarriageReturn) {
    if (lineOpen_) {
      putByte('\n');
      lineOpen_ = false;
      carriageReturn_ = CarriageReturn::endedLine;
    } else if (carriageReturn_ != CarriageReturn::endedLine) {
      carriageReturn_ = CarriageReturn::atLineStart;
    }
  } else if (byte == kLineFeed) {
    if (carriageReturn_ != CarriageReturn::endedLine)
      putByte('\n');
    lineOpen_ = false;
    carriageReturn_ = CarriageReturn::none;
  }
  // BEL rings nothing on the terminal: it is dropped.
}

// Converts whole characters; each one iconv cannot take becomes one "?".
void TerminalConverter::convertRun(std::span<const unsigned char> run) {
  if (run.empty())
    return;
  lineOpen_ = true;
  carriageReturn_ = CarriageReturn::none;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(run.data()));
  std::size_t inLeft = run.size();
  while (inLeft > 0) {
    char* out = reinterpret_cast<char*>(output_ + outputSize_);
    std::size_t outLeft = sizeof output_ - outputSize_;
    std::size_t result = ::iconv(conversion_, &in, &inLeft, &out, &outLeft);
    outputSize_ = sizeof output_ - outLeft;
    if (result != static_cast<std::size_t>(-1))
      break;
    if (errno == E2BIG && outputSize_ > 0) {
      flush();
      continue;
    }
    unsigned char first = static_cast<unsigned char>(*in);
    std::size_t length = isLeadByte(first) && inLeft >= 2 ? 2 : 1;
    putByte(kUnconvertible);
    in += length;
    inLeft -= length;
  }
}

void TerminalConverter::put(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    if (outputSize_ == sizeof output_)
      flush();
    std::size_t room = sizeof output_ - outputSize_;
    std::size_t taken = size < room ? size : room;
    std::memcpy(output_ + outputSize_, bytes, taken);
    outputSize_ += taken;
    bytes += taken;
    size -= taken;
  }
}

void TerminalConverter::putText(unsigned char byte) {
  putByte(byte);
  lineOpen_ = true;
  carriageReturn_ = CarriageReturn::none;
}

bool TerminalConverter::flush() {
  if (outputSize_ > 0 && !sink_.write(sink_.context, output_, outputSize_))
    sinkFailed_ = true;
  outputSize_ = 0;
  return !sinkFailed_;
}

// A lead byte or an ESC still waiting for the byte after it gets none: each is shown as it
// would be alone.
void TerminalConverter::settleWaiting() {
  if (leadWaiting_)
    putText(kUnconvertible);
  if (escapeWaiting_)
    putText(kEscape);
  leadWaiting_ = false;
  escapeWaiting_ = false;
}

bool TerminalConverter::writeVerbatim(std::span<const unsigned char> bytes) {
  sinkFailed_ = false;
  settleWaiting();
  for (unsigned char byte : bytes) {
    if (byte == kCarriageReturn || byte == kLineFeed)
      takeControl(byte);
    else
      putText(byte);
  }
  return flush();
}

bool TerminalConverter::finish() {
  sinkFailed_ = false;
  settleWaiting();
  if (lineOpen_)
    putByte('\n');
  lineOpen_ = false;
  carriageReturn_ = CarriageReturn::none;
  return flush();
}

}  // namespace platform
