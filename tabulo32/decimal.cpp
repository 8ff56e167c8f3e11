// Reading decimal numbers from option texts and from columns of log lines.
#include "tabulo32/decimal.h"

#include <algorithm>
#include <limits>

namespace tabulo32 {

namespace {

// Skips blanks, takes one optional sign and gathers digits up to the first other byte; column
// fields are clipped to their line, then parsed the same way.
bool isBlank(unsigned char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace

std::int32_t parseLong(std::span<const unsigned char> text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Holding at 2147483648, one past the maximum, stops long digit runs from overflowing yet
    // keeps -2147483648 exact; without a sign it becomes 2147483647 below.
    value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), kLimit + 1);
  }
  if (negative)
    return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit));
}

std::int32_t fieldNumber(std::span<const unsigned char> line, std::size_t begin, std::size_t end) {
  end = std::min(end, line.size());
  // Also catches a field starting past the line's end, which subspan must not be given.
  if (begin >= end)
    return 0;
  return parseLong(line.subspan(begin, end - begin));
}

}  // namespace tabulo32
