// Shift-JIS (code page 932) to the terminal's character set, and the widths of what comes out.
//
// The logs stay bytes everywhere else; only what is shown to the person at the terminal is
// converted, here. A byte sequence the conversion cannot take (a broken double-byte character,
// or a character the target set lacks) becomes one replacement character, so the text goes on.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mesview {

// The character set of the current locale (nl_langinfo(CODESET)), e.g. "UTF-8".
std::string localeCodeset();

// Whether byte begins a double-byte Shift-JIS character (0x81-0x9F, 0xE0-0xFC).
constexpr bool isShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

class ShiftJisConverter {
 public:
  // A converter to targetCodeset; ready() tells whether the system has that conversion.
  explicit ShiftJisConverter(const std::string& targetCodeset);
  ~ShiftJisConverter();
  ShiftJisConverter(const ShiftJisConverter&) = delete;
  ShiftJisConverter& operator=(const ShiftJisConverter&) = delete;

  bool ready() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
  // The bytes in the target set; unconvertible characters become the replacement.
  std::string convert(std::string_view shiftJis);
  // What a program of the suite printed into a pipe: its own texts are Shift-JIS, but the
  // file names in its messages are the file system's bytes. Text that is already valid UTF-8
  // on a UTF-8 terminal stays as it is; anything else is converted.
  std::string convertToolOutput(std::string_view text);

 private:
  iconv_t descriptor_;
  std::string replacement_;  // U+FFFD in a UTF-8 target, else "?"
  bool utf8Target_ = false;
};

// Whether text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// The number of terminal columns text (in the locale's multibyte encoding) takes, by
// wcwidth; a character wcwidth does not know counts one column.
int displayWidth(std::string_view text);

// The length in bytes of the longest prefix of text that takes at most columns columns,
// never cutting a character.
std::size_t prefixFittingWidth(std::string_view text, int columns);

}  // namespace mesview
