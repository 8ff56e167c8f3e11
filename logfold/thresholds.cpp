// Switch and threshold item parsing.
#include "logfold/thresholds.h"

#include <cstddef>
#include <limits>

#include "logfold/shift_jis.h"
#include "platform/ascii.h"
#include "platform/paths.h"

namespace {

int charAt(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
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
    int c = platform::upperAscii(charAt(text, i));
    if (platform::isDigit(c)) {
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
  switch (platform::upperAscii(charAt(text, 1))) {
    case 'W':
      value = kWriteSwitch;
      break;
    case 'R':
      value = kReadSwitch;
      break;
    case 'L':
      value = kListSwitch;
      break;
    case 'S':
      value = kSortSwitch;
      break;
    default:
      return kUnknownSwitch;
  }
  // The modifiers are single-byte letters: a double-byte character (whose trail byte may
  // look like "D" or "s") changes nothing.
  for (std::size_t i = 2; i < text.size(); i += characterLength(text, i)) {
    int c = characterLength(text, i) == 1 ? platform::upperAscii(charAt(text, i)) : 0;
    if (c == 'D')
      value ^= kNameBit;
    else if (c == 'S' && (value & kListBit) != 0)
      value |= kSortedBit;
    else if (c == 'G' && (value & kListBit) != 0)
      value |= kStemsBit;
  }
  return value;
}

namespace {

// What an item begins with, once its leading spaces are passed over.
enum class ItemStart {
  Number,       // a number follows: kind tells which threshold it is
  Flag,         // D or B, already set
  NoItem,       // the text is no item
  StyleBroken,  // a bare number in a prefixed list, or a prefixed one in a bare list
};

// Sets the list's style to style, unless it already holds the other one.
bool keepStyle(ItemStyle& style, ItemStyle itemStyle) {
  const ItemStyle other = itemStyle == ItemStyle::Bare ? ItemStyle::Prefixed : ItemStyle::Bare;
  if (style == other) {
    style = ItemStyle::Error;
    return false;
  }
  style = itemStyle;
  return true;
}

// The start of the item at i: a bare number (its kind given by its position), a letter S, C,
// T or N with digits behind it, or a flag D or B (set in thresholds; not at position 1). i is
// moved past a letter.
ItemStart readItemStart(std::string_view text, std::size_t& i, int position, ItemStyle& style,
                        ThresholdSet& thresholds, int& kind) {
  if (platform::isDigit(charAt(text, i))) {
    kind = kindOfPosition(position);
    return keepStyle(style, ItemStyle::Bare) ? ItemStart::Number : ItemStart::StyleBroken;
  }
  const int letter = platform::upperAscii(charAt(text, i));
  ++i;
  if (letter == 'D' || letter == 'B') {
    if (position == 1)
      return ItemStart::NoItem;
    (letter == 'D' ? thresholds.drop : thresholds.newestFirst) = true;
    return ItemStart::Flag;
  }
  if (letter != 'S' && letter != 'C' && letter != 'T' && letter != 'N')
    return ItemStart::NoItem;
  if (!platform::isDigit(charAt(text, i)))
    return ItemStart::NoItem;
  kind = letter;
  return keepStyle(style, ItemStyle::Prefixed) ? ItemStart::Number : ItemStart::StyleBroken;
}

}  // namespace

ItemFound parseThresholdItem(std::string_view text, std::size_t start, int position,
                             ItemStyle& style, ThresholdSet& thresholds, std::size_t& end) {
  end = start;
  std::size_t i = start;
  while (charAt(text, i) == ' ') ++i;
  int kind = 0;
  switch (readItemStart(text, i, position, style, thresholds, kind)) {
    case ItemStart::NoItem:
      return ItemFound::noItem;
    case ItemStart::StyleBroken:
      return ItemFound::styleBroken;
    case ItemStart::Flag:
      end = i;
      return ItemFound::item;
    case ItemStart::Number:
      break;
  }
  ParsedNumber number = readScaledNumber(text, i);
  while (charAt(text, i) == ' ' || charAt(text, i) == ',') ++i;
  storeItem(kind, scaledValue(number), thresholds);
  end = i;
  return ItemFound::item;
}

bool parseThresholdArguments(std::span<const std::string> items, ThresholdSet& thresholds) {
  ItemStyle style = ItemStyle::Undecided;
  int position = 1;
  for (const std::string& item : items) {
    std::size_t end = 0;
    ItemFound found = parseThresholdItem(item, 0, position, style, thresholds, end);
    if (found == ItemFound::styleBroken || style == ItemStyle::Error)
      return false;
    if (found == ItemFound::item)
      ++position;
  }
  return true;
}
