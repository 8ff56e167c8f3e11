// Line tests of logfold: which layout a log has, which lines are headers of that layout, and
// which lines are the host's prompts and notices (marker lines) that logfold leaves out.
//
// Every test takes the line as a view that starts at the line's first byte and runs on to the
// end of the bytes at hand (past the line's own end: the tests look at fixed columns, and the
// reader keeps enough bytes ahead). A column beyond the view holds no byte and matches nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/ascii.h"

// Layout codes, decided once per log from its first header line; kNoLayout where a line is no
// header (of any layout, or of the one asked for).
enum Layout : int {
  kNoLayout = -1,
  kCompactLayout = 0,
  kHLayout = 1,
  kMLayout = 2,
  kPlainLayout = 3,
};

// The byte at column i of line, or -1 when the view holds no such column.
inline int byteAt(std::string_view line, std::size_t i) {
  return i < line.size() ? static_cast<unsigned char>(line[i]) : -1;
}

namespace lines {

using platform::isCapital;
using platform::isDigit;

// Skips spaces from column i; returns the first column that holds no space.
inline std::size_t skipSpaces(std::string_view line, std::size_t i) {
  while (byteAt(line, i) == ' ') ++i;
  return i;
}

// Reads the decimal number at column i and moves i past it. A number too large for 32 bits
// is held at the largest 32-bit value rather than wrapped.
inline std::int32_t readNumber(std::string_view line, std::size_t& i) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  while (isDigit(byteAt(line, i))) {
    value = value * 10 + (byteAt(line, i) - '0');
    if (value > kLargest)
      value = kLargest;
    ++i;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace lines

// What the identifier test finds at the start of a text.
enum Identifier : int {
  kNoIdentifier = -1,
  kSenderIdentifier = 1,   // three capitals, five digits, no sixth digit
  kCapitalsAndPrompt = 2,  // three capitals followed by ">" (a sender in the M layout only)
};

inline Identifier classifyIdentifier(std::string_view text) {
  std::size_t capitals = 0;
  while (lines::isCapital(byteAt(text, capitals))) ++capitals;
  if (capitals != 3)
    return kNoIdentifier;
  if (byteAt(text, 3) == '>')
    return kCapitalsAndPrompt;
  std::size_t digits = 0;
  while (lines::isDigit(byteAt(text, 3 + digits))) ++digits;
  return digits == 5 ? kSenderIdentifier : kNoIdentifier;
}

namespace lines {

inline Identifier identifierAt(std::string_view line, std::size_t column) {
  return column < line.size() ? classifyIdentifier(line.substr(column)) : kNoIdentifier;
}

}  // namespace lines

// The layout whose first header the line is, or kNoLayout; number receives the message number.
Layout headerLayout(std::string_view line, std::int32_t& number);

// layoutCode when the line is a header of that layout, else kNoLayout; number receives the
// number. (layoutCode is an int so that a table of cases may hold any code.)
inline Layout isHeader(std::string_view line, int layoutCode, std::int32_t& number) {
  using lines::identifierAt;
  using lines::isDigit;
  // A header opens with its number, perhaps after spaces: most lines fail at the first byte.
  int first = byteAt(line, 0);
  if (first != ' ' && !isDigit(first)) {
    number = 0;
    return kNoLayout;
  }
  std::size_t i = lines::skipSpaces(line, 0);
  number = lines::readNumber(line, i);
  if (number == 0)
    return kNoLayout;
  bool holds = false;
  switch (layoutCode) {
    case kCompactLayout:
      holds = byteAt(line, 18) == '/' && identifierAt(line, 6) == kSenderIdentifier;
      break;
    case kHLayout:
      holds = byteAt(line, 5) == '[' && identifierAt(line, 23) == kSenderIdentifier;
      break;
    case kMLayout: {
      Identifier sender = identifierAt(line, 22);
      holds =
          isDigit(byteAt(line, 1)) && (sender == kSenderIdentifier || sender == kCapitalsAndPrompt);
      break;
    }
    case kPlainLayout:
      holds = (byteAt(line, 3) == '/' && identifierAt(line, 10) == kSenderIdentifier) ||
              (byteAt(line, 5) == '/' && identifierAt(line, 12) == kSenderIdentifier);
      break;
    default:
      break;
  }
  return holds ? static_cast<Layout>(layoutCode) : kNoLayout;
}

// isHeader for an H or compact line of at least 32 bytes whose byte at the layout's mark column
// (5, 18) is already known to be "[" or "/" and whose first byte is a space or a digit: the
// same result, with the columns read straight. The number (spaces, then digits) ends before
// the mark column in H, before the identifier's first capital in compact.
inline Layout isMarkedHeader(std::string_view line, Layout layoutCode, std::int32_t& number) {
  using lines::isCapital;
  using lines::isDigit;
  if (line.size() < 32)
    return isHeader(line, layoutCode, number);
  const std::size_t id = layoutCode == kHLayout ? 23 : 6;
  auto at = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(line[i])); };
  if (!isCapital(at(id)) || !isCapital(at(id + 1)) || !isCapital(at(id + 2)) ||
      isCapital(at(id + 3)))
    return kNoLayout;
  for (std::size_t i = id + 3; i < id + 8; ++i) {
    if (!isDigit(at(i)))
      return kNoLayout;
  }
  if (isDigit(at(id + 8)))
    return kNoLayout;
  std::size_t i = 0;
  while (at(i) == ' ') ++i;
  std::int32_t value = 0;
  for (; isDigit(at(i)); ++i) value = value * 10 + (at(i) - '0');
  number = value;
  return value == 0 ? kNoLayout : layoutCode;
}

// False when the line cannot be a header of the layout: its first byte is neither a space nor
// a digit, or the byte at the layout's fixed column is not what every header has there. Most
// lines of a log fail this one test; isHeader decides the rest.
inline bool mayBeHeader(std::string_view line, Layout layoutCode) {
  using lines::isDigit;
  int first = byteAt(line, 0);
  if (first != ' ' && !isDigit(first))
    return false;
  switch (layoutCode) {
    case kCompactLayout:
      return byteAt(line, 18) == '/';
    case kHLayout:
      return byteAt(line, 5) == '[';
    case kMLayout:
      return isDigit(byteAt(line, 1));
    case kPlainLayout:
      return byteAt(line, 3) == '/' || byteAt(line, 5) == '/';
    default:
      return true;
  }
}

// The marker texts of a layout, tried in order.
struct MarkerList {
  std::array<std::string_view, 5> texts{};
  std::size_t count = 0;
  // The first bytes of the texts, one bit per byte value: most lines fail this one test.
  std::array<std::uint64_t, 4> firstBytes{};
};

// Whether a marker text of the list begins with byte: most lines fail this one test.
inline bool mayStartMarker(const MarkerList& list, unsigned char byte) {
  return ((list.firstBytes[byte / 64] >> (byte % 64)) & 1) != 0;
}

// The full marker list of a layout (for the plain layout also the terminator line).
MarkerList setMarkerList(Layout layoutCode);
// The list cut after its first text, the full-width prompt.
MarkerList promptOnly(MarkerList list);
// The list used where a log is rewritten: the full list, but for the plain layout the prompt
// alone, so that the terminator lines stay in the log.
MarkerList rewriteMarkerList(Layout layoutCode);

// The length of the marker line at the start of line, its line end included, or 0.
// bytesToEnd is the number of bytes from the line's start to the end of the log: a marker text
// followed by at most one further byte at the very end of the log is a marker line too.
std::size_t markerLineLength(std::string_view line, std::int64_t bytesToEnd,
                             const MarkerList& markers);
