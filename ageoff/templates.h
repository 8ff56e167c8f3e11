// Line templates and the recognisers of message starts and ends in the three layouts.
//
// A template is a string of template characters: the capital letters "A" to "P" are byte
// classes (the letter minus "A" is a mask over space 1, digit 2, capital 4, any other byte 8),
// every other character accepts only itself. A line shorter than the template never matches;
// bytes beyond the template are not examined.
#pragma once

#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/ascii.h"

namespace ageoff {

inline constexpr std::string_view kHHeader = "CCC  [CC/CC/CC CC:CC]  EEECCCCC      ";
inline constexpr std::string_view kMHeaderDated =
    "DC JPPPPPPPPPPPPPPPP  EEECCCCC          CC/CC/CC CC:CC";
inline constexpr std::string_view kMHeaderForwarded =
    "DC JPPPPPPPPPPPPPPPP  EEE>PPPPPPPPPPPP  CC/CC/CC CC:CC";
inline constexpr std::string_view kMHeaderShort = "DC JPPPPPPPPPPPPPPPP  EEE>P";
inline constexpr std::string_view kMHeaderMonthDay = "DC JPPPPPPPPPPPPPPPP  EEECCCCC  CC/CC CC:CC";

inline constexpr std::size_t kHDateColumn = 6;
inline constexpr std::size_t kMDateColumn = 40;

// The plain terminator: space, backspace, CR, LF.
inline constexpr std::string_view kPlainTerminator = " \x08\r\n";

enum class MHeader { none = 0, dated = 1, undated = 2 };

// The byte classes of the template characters, and whether a template character accepts a
// byte. The recognisers below match compiled forms of their templates (byte masks, SSE2 where
// there is SSE2); the tests and the recognisers' fuzz target check them against a plain
// reading of the templates, one character at a time, built on templateAcceptsByte.
inline constexpr unsigned char kSpaceClass = 1;
inline constexpr unsigned char kDigitClass = 2;
inline constexpr unsigned char kCapitalClass = 4;
inline constexpr unsigned char kOtherClass = 8;

inline constexpr std::array<unsigned char, 256> makeClassTable() {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    unsigned char byteClass = kOtherClass;
    if (byte == ' ')
      byteClass = kSpaceClass;
    else if (platform::isDigit(byte))
      byteClass = kDigitClass;
    else if (platform::isCapital(byte))
      byteClass = kCapitalClass;
    table[static_cast<std::size_t>(byte)] = byteClass;
  }
  return table;
}

inline constexpr std::array<unsigned char, 256> kClassOf = makeClassTable();

inline constexpr bool templateAcceptsByte(char templateChar, unsigned char byte) {
  if (templateChar >= 'A' && templateChar <= 'P') {
    unsigned mask = static_cast<unsigned>(templateChar - 'A');
    return (mask & kClassOf[byte]) != 0;
  }
  return static_cast<unsigned char>(templateChar) == byte;
}

inline bool isHHeader(std::span<const unsigned char> line);
inline MHeader classifyMHeader(std::span<const unsigned char> line);

// The last steps of isHHeader and classifyMHeader, for a line that passed the first.
bool matchesHHeaderColumns(std::span<const unsigned char> line);
MHeader classifyMHeaderColumns(std::span<const unsigned char> line);
// A start line of the plain layout: its first byte is an ASCII digit.
inline bool isPlainStart(std::span<const unsigned char> line);
// Exactly the plain terminator.
inline bool isPlainEnd(std::span<const unsigned char> line);

// Most lines are body text: the first byte and the "[" at column 5 settle it before the whole
// template is tried (the tests are here, where every line's test can take them in line).
inline bool isHHeader(std::span<const unsigned char> line) {
  return line.size() >= kHHeader.size() && platform::isDigit(line[0]) && line[5] == '[' &&
         matchesHHeaderColumns(line);
}

// Every form is at least 27 bytes long with a digit at column 1 and ">" or a digit at 25.
inline MHeader classifyMHeader(std::span<const unsigned char> line) {
  if (line.size() < kMHeaderShort.size() || !platform::isDigit(line[1]) ||
      (line[25] != '>' && !platform::isDigit(line[25])))
    return MHeader::none;
  return classifyMHeaderColumns(line);
}

// True when bytes is exactly text.
inline bool equalsText(std::span<const unsigned char> bytes, std::string_view text) {
  return bytes.size() == text.size() &&
         (text.empty() || std::memcmp(bytes.data(), text.data(), text.size()) == 0);
}

// True when bytes begins with text.
inline bool startsWithText(std::span<const unsigned char> bytes, std::string_view text) {
  return bytes.size() >= text.size() &&
         (text.empty() || std::memcmp(bytes.data(), text.data(), text.size()) == 0);
}

inline bool isPlainStart(std::span<const unsigned char> line) {
  return !line.empty() && platform::isDigit(line[0]);
}

inline bool isPlainEnd(std::span<const unsigned char> line) {
  return equalsText(line, kPlainTerminator);
}

}  // namespace ageoff
