// Switch and threshold item parsing.
#include "logfold/thresholds.h"

#include <cstddef>
#include <limits>

#include "logfold/shift_jis.h"
#include "platform/paths.h"

namespace {

int upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int charAt(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
}

bool isDigitChar(int c) {
  return c >= '0' && c <= '9';
}

constexpr std::int64_t kLargest32 = std::numeric_limits<std::int32_t>::max();
// Digits and the decimal scale are counted exactly up to this bound and held there beyond it;
// products of them with a multiplier (at most 10^6) then still fit in 64 bits.
constexpr std::int64_t kDigitBound = 1000000000000;  // 10^12

std::int64_t timesTenPlus(std::int64_t value, int digit) {
  std::int64_t next = value * 10 + digit;
  return next > kDigitBound ? kDigitBound : next;
}

struct ParsedNumber {
  std::int64_t value = 0;
  std::int64_t multiplier = 1;
  std::int64_t scale = 0;  // 0 until a "."; then 10 to the number of digits after it
};

ParsedNumber readScaledNumber(std::string_view text, std::size_t& i) {
  ParsedNumber n;
  for (;; ++i) {
    int c = upper(charAt(text, i));
    if (isDigitChar(c)) {
      n.value = timesTenPlus(n.value, c - '0');
      n.scale = n.scale == 0 ? 0 : timesTenPlus(n.scale, 0);
    } else if (c == 'K') {
      n.multiplier = 1000;
    } else if (c == 'M') {
      n.multiplier = 1000000;
    } else if (c == '.') {
      n.scale = 1;
    } else {
      return n;
    }
  }
}

// value x multiplier, with the decimals taken off, held at the largest 32-bit value.
std::int32_t scaledValue(ParsedNumber n) {
  std::int64_t value = n.value;
  std::int64_t multiplier = n.multiplier;
  if (n.scale != 0) {
    if (multiplier >= n.scale) {
      multiplier /= n.scale;
    } else {
      // floor(value * multiplier / scale) without forming a product that could overflow.
      value = value / n.scale * multiplier + value % n.scale * multiplier / n.scale;
      multiplier = 1;
    }
  }
  if (value > kLargest32 / multiplier)
    return static_cast<std::int32_t>(kLargest32);
  return static_cast<std::int32_t>(value * multiplier);
}

void storeItem(int kind, std::int32_t value, ThresholdSet& thresholds) {
  switch (kind) {
    case 'S':
      thresholds.sizeLimit = value;
      break;
    case 'C':
      thresholds.countLimit = value;
      break;
    case 'T':
      thresholds.ageDays = value;
      break;
    case 'N':
      thresholds.numberLimit = value;
      break;
    default:
      break;  // a bare number from position 5 on is parsed and not stored
  }
}

int kindOfPosition(int position) {
  constexpr char kKinds[] = {'S', 'C', 'T', 'N'};
  return position >= 1 && position <= 4 ? kKinds[position - 1] : 0;
}

}  // namespace

// "-" begins a switch; on Windows "/" too.
int parseSwitch(std::string_view text) {
  if (!platform::beginsSwitch(static_cast<char>(charAt(text, 0))))
    return kNoSwitch;
  int value = 0;
  switch (upper(charAt(text, 1))) {
    case 'W':
      value = 1;
      break;
    case 'R':
      value = 3;
      break;
    case 'L':
      value = 5;
      break;
    case 'S':
      value = 32;
      break;
    default:
      return kUnknownSwitch;
  }
  // The modifiers are single-byte letters: a double-byte character (whose trail byte may
  // look like "D" or "s") changes nothing.
  for (std::size_t i = 2; i < text.size(); i += characterLength(text, i)) {
    int c = characterLength(text, i) == 1 ? upper(charAt(text, i)) : 0;
    if (c == 'D')
      value ^= 1;
    else if (c == 'S' && (value & 4) != 0)
      value |= 8;
    else if (c == 'G' && (value & 4) != 0)
      value |= 16;
  }
  return value;
}

std::int64_t parseThresholdItem(std::string_view text, std::size_t start, int position,
                                ItemStyle& style, ThresholdSet& thresholds) {
  std::size_t i = start;
  while (charAt(text, i) == ' ') ++i;
  int kind = 0;
  if (isDigitChar(charAt(text, i))) {
    if (style == ItemStyle::Prefixed) {
      style = ItemStyle::Error;
      return -1;
    }
    style = ItemStyle::Bare;
    kind = kindOfPosition(position);
  } else {
    int letter = upper(charAt(text, i));
    ++i;
    if (letter == 'D' || letter == 'B') {
      if (position == 1)
        return 0;
      (letter == 'D' ? thresholds.drop : thresholds.newestFirst) = true;
      return static_cast<std::int64_t>(i);
    }
    if (letter != 'S' && letter != 'C' && letter != 'T' && letter != 'N')
      return 0;
    if (!isDigitChar(charAt(text, i)))
      return 0;
    if (style == ItemStyle::Bare) {
      style = ItemStyle::Error;
      return -1;
    }
    style = ItemStyle::Prefixed;
    kind = letter;
  }
  ParsedNumber number = readScaledNumber(text, i);
  while (charAt(text, i) == ' ' || charAt(text, i) == ',') ++i;
  storeItem(kind, scaledValue(number), thresholds);
  return static_cast<std::int64_t>(i);
}

int parseThresholdArguments(std::span<const std::string> items, ThresholdSet& thresholds) {
  ItemStyle style = ItemStyle::Undecided;
  int position = 1;
  for (const std::string& item : items) {
    std::int64_t result = parseThresholdItem(item, 0, position, style, thresholds);
    if (result < 0 || style == ItemStyle::Error)
      return -1;
    if (result != 0)
      ++position;
  }
  return 0;
}
