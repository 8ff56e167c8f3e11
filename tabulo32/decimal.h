// Decimal numbers as the library reads them: the standard conversion of text to a long
// integer (leading blanks skipped, an optional sign, digits up to the first other byte, no
// digit gives 0), with a 32-bit long as on the system the lists come from. Values beyond
// 32 bits are held at the nearest limit instead of wrapping.
//
// Inline: the header tests read several fields of every candidate line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace tabulo32 {

// The value of the text in bytes; the text ends at the end of the span or at a zero byte.
inline std::int32_t parseLong(std::span<const unsigned char> text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), kLimit + 1);
  if (negative)
    return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit));
}

// parseLong for a text of at most nine bytes: its digits stay below the 32-bit limit, so the
// value needs no clamp. The header fields are all this short.
inline bool isDecimalDigit(unsigned char byte) {
  return static_cast<unsigned>(byte) - '0' <= 9;
}

inline std::int32_t parseShortText(std::span<const unsigned char> text) {
  std::size_t at = 0;
  bool negative = false;
  // Fields mostly begin with their digits; blanks and a sign are looked for only otherwise.
  if (!text.empty() && !isDecimalDigit(text[0])) {
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negative = text[at] == '-';
      ++at;
    }
  }
  std::int32_t value = 0;
  for (; at < text.size(); ++at) {
    unsigned digit = static_cast<unsigned>(text[at]) - '0';
    if (digit > 9)
      break;
    value = value * 10 + static_cast<std::int32_t>(digit);
  }
  return negative ? -value : value;
}

// The value of the field [begin, end) of a line, clipped to the line's bytes.
inline std::int32_t fieldNumber(std::span<const unsigned char> line, std::size_t begin,
                                std::size_t end) {
  end = std::min(end, line.size());
  if (begin >= end)
    return 0;
  std::span<const unsigned char> field = line.subspan(begin, end - begin);
  return field.size() <= 9 ? parseShortText(field) : parseLong(field);
}

}  // namespace tabulo32
