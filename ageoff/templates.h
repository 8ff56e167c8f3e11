// Line templates and the recognisers of message starts and ends in the three layouts.
//
// A template is a string of template characters: the capital letters "A" to "P" are byte
// classes (the letter minus "A" is a mask over space 1, digit 2, capital 4, any other byte 8),
// every other character accepts only itself. A line shorter than the template never matches;
// bytes beyond the template are not examined.
#pragma once

#include <span>
#include <string_view>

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

bool matchTemplate(std::span<const unsigned char> line, std::string_view pattern);
bool isHHeader(std::span<const unsigned char> line);
MHeader classifyMHeader(std::span<const unsigned char> line);
// A start line of the plain layout: its first byte is an ASCII digit.
bool isPlainStart(std::span<const unsigned char> line);
// Exactly the plain terminator.
bool isPlainEnd(std::span<const unsigned char> line);

// True when bytes is exactly text.
bool equalsText(std::span<const unsigned char> bytes, std::string_view text);
// True when bytes begins with text.
bool startsWithText(std::span<const unsigned char> bytes, std::string_view text);

}  // namespace ageoff
