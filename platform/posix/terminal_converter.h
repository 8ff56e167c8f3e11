// The conversion of one stream's text for a terminal (see platform/terminal_text.h): Shift-JIS
// in, the locale's character set out, through iconv, in constant memory.
//
// Text arrives in writes that may cut a double-byte character in two: a lead byte at the end
// of one write waits for the next. Line ends: CR LF and LF are one line end ("\n", which the
// terminal shows as a new line); a CR that is not followed by LF ends the line when the line
// holds text and is dropped at the start of a line, so a framed message ("\r\x1bT\a" text
// "\r") stays on the screen with a line end. ESC "T" and BEL are dropped. A byte or character
// that cannot be converted is shown as one "?"; nothing else is dropped and nothing stops the
// text. finish() ends an open line.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <span>

namespace platform {

// Where converted bytes go: write(context, bytes, size) returns false when they could not be
// written.
struct TerminalSink {
  bool (*write)(void* context, const unsigned char* bytes, std::size_t size) = nullptr;
  void* context = nullptr;
};

class TerminalConverter {
 public:
  TerminalConverter() = default;
  ~TerminalConverter();
  TerminalConverter(const TerminalConverter&) = delete;
  TerminalConverter& operator=(const TerminalConverter&) = delete;

  // Prepares the conversion from Shift-JIS (CP932, else SHIFT_JIS) to targetCodeset; false
  // when the system cannot convert between them.
  bool open(const char* targetCodeset, TerminalSink sink);
  // Converts bytes and hands the result to the sink; false when the sink failed.
  bool write(std::span<const unsigned char> bytes);
  // Writes bytes that are already in the terminal's character set (a file name as the system
  // gave it) without converting them; line ends are handled as in write(). False when the
  // sink failed.
  bool writeVerbatim(std::span<const unsigned char> bytes);
  // Shows a lead byte still waiting as "?" and ends an open line; false when the sink failed.
  // The converter can go on writing after it.
  bool finish();
  // Whether text was written since the last line end.
  bool lineOpen() const { return lineOpen_ || leadWaiting_ || escapeWaiting_; }
  // Ends the conversion (finish() is not called).
  void close();

 private:
  enum class CarriageReturn { none, endedLine, atLineStart };

  void settleWaiting();
  void takeByte(std::span<const unsigned char> bytes, std::size_t& at);
  void takeControl(unsigned char byte);
  void convertRun(std::span<const unsigned char> run);
  void put(const unsigned char* bytes, std::size_t size);
  void putByte(unsigned char byte) { put(&byte, 1); }
  void putText(unsigned char byte);
  bool flush();

  iconv_t conversion_ = reinterpret_cast<iconv_t>(-1);
  TerminalSink sink_;
  bool sinkFailed_ = false;
  // The lead byte of a character whose trail byte is still to come.
  bool leadWaiting_ = false;
  unsigned char lead_ = 0;
  // An ESC that may be the start of ESC "T".
  bool escapeWaiting_ = false;
  bool lineOpen_ = false;
  CarriageReturn carriageReturn_ = CarriageReturn::none;
  // The start of a run of text characters not yet converted, within the current write.
  std::size_t runStart_ = 0;
  std::size_t outputSize_ = 0;
  unsigned char output_[4096] = {};
};

}  // namespace platform
