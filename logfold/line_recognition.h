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

// Layout codes, decided once per log from its first header line.
inline constexpr int kCompactLayout = 0;
inline constexpr int kHLayout = 1;
inline constexpr int kMLayout = 2;
inline constexpr int kPlainLayout = 3;

// The byte at column i of line, or -1 when the view holds no such column.
inline int byteAt(std::string_view line, std::size_t i) {
  return i < line.size() ? static_cast<unsigned char>(line[i]) : -1;
}

namespace lines {

inline bool isDigitByte(int byte) {
  return byte >= '0' && byte <= '9';
}

inline bool isCapitalByte(int byte) {
  return byte >= 'A' && byte <= 'Z';
}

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
  while (isDigitByte(byteAt(line, i))) {
    value = value * 10 + (byteAt(line, i) - '0');
    if (value > kLargest)
      value = kLargest;
    ++i;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace lines

// 1 for a sender identifier (three capitals, five digits, no sixth digit), 2 for three
// capitals followed by ">", -1 for anything else.
inline int classifyIdentifier(std::string_view text) {
  std::size_t capitals = 0;
  while (lines::isCapitalByte(byteAt(text, capitals))) ++capitals;
  if (capitals != 3)
    return -1;
  if (byteAt(text, 3) == '>')
    return 2;
  std::size_t digits = 0;
  while (lines::isDigitByte(byteAt(text, 3 + digits))) ++digits;
  return digits == 5 ? 1 : -1;
}

namespace lines {

inline int identifierAt(std::string_view line, std::size_t column) {
  return column < line.size() ? classifyIdentifier(line.substr(column)) : -1;
}

}  // namespace lines

// The layout whose first header the line is (0-3), or -1; number receives the message number.
int headerLayout(std::string_view line, std::int32_t& number);

// layoutCode when the line is a header of that layout, else -1; number receives the number.
inline int isHeader(std::string_view line, int layoutCode, std::int32_t& number) {
  using lines::identifierAt;
  using lines::isDigitByte;
  // A header opens with its number, perhaps after spaces: most lines fail at the first byte.
  int first = byteAt(line, 0);
  if (first != ' ' && !isDigitByte(first)) {
    number = 0;
    return -1;
  }
  std::size_t i = lines::skipSpaces(line, 0);
  number = lines::readNumber(line, i);
  if (number == 0)
    return -1;
  bool holds = false;
  switch (layoutCode) {
    case kCompactLayout:
      holds = byteAt(line, 18) == '/' && identifierAt(line, 6) == 1;
      break;
    case kHLayout:
      holds = byteAt(line, 5) == '[' && identifierAt(line, 23) == 1;
      break;
    case kMLayout: {
      int sender = identifierAt(line, 22);
      holds = isDigitByte(byteAt(line, 1)) && (sender == 1 || sender == 2);
      break;
    }
    case kPlainLayout:
      holds = (byteAt(line, 3) == '/' && identifierAt(line, 10) == 1) ||
              (byteAt(line, 5) == '/' && identifierAt(line, 12) == 1);
      break;
    default:
      break;
  }
  return holds ? layoutCode : -1;
}

// isHeader for an H or compact line of at least 32 bytes whose byte at the layout's mark column
// (5, 18) is already known to be "[" or "/" and whose first byte is a space or a digit: the
// same result, with the columns read straight. The number (spaces, then digits) ends before
// the mark column in H, before the identifier's first capital in compact.
inline int isMarkedHeader(std::string_view line, int layoutCode, std::int32_t& number) {
  using lines::isCapitalByte;
  using lines::isDigitByte;
  if (line.size() < 32)
    return isHeader(line, layoutCode, number);
  const std::size_t id = layoutCode == kHLayout ? 23 : 6;
  auto at = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(line[i])); };
  if (!isCapitalByte(at(id)) || !isCapitalByte(at(id + 1)) || !isCapitalByte(at(id + 2)) ||
      isCapitalByte(at(id + 3)))
    return -1;
  for (std::size_t i = id + 3; i < id + 8; ++i) {
    if (!isDigitByte(at(i)))
      return -1;
  }
  if (isDigitByte(at(id + 8)))
    return -1;
  std::size_t i = 0;
  while (at(i) == ' ') ++i;
  std::int32_t value = 0;
  for (; isDigitByte(at(i)); ++i) value = value * 10 + (at(i) - '0');
  number = value;
  return value == 0 ? -1 : layoutCode;
}

// False when the line cannot be a header of the layout: its first byte is neither a space nor
// a digit, or the byte at the layout's fixed column is not what every header has there. Most
// lines of a log fail this one test; isHeader decides the rest.
inline bool mayBeHeader(std::string_view line, int layoutCode) {
  using lines::isDigitByte;
  int first = byteAt(line, 0);
  if (first != ' ' && !isDigitByte(first))
    return false;
  switch (layoutCode) {
    case kCompactLayout:
      return byteAt(line, 18) == '/';
    case kHLayout:
      return byteAt(line, 5) == '[';
    case kMLayout:
      return isDigitByte(byteAt(line, 1));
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
MarkerList setMarkerList(int layoutCode);
// The list cut after its first text, the full-width prompt.
MarkerList promptOnly(MarkerList list);
// The list used where a log is rewritten: the full list, but for the plain layout the prompt
// alone, so that the terminator lines stay in the log.
MarkerList rewriteMarkerList(int layoutCode);

// The length of the marker line at the start of line, its line end included, or 0.
// bytesToEnd is the number of bytes from the line's start to the end of the log: a marker text
// followed by at most one further byte at the very end of the log is a marker line too.
std::size_t markerLineLength(std::string_view line, std::int64_t bytesToEnd,
                             const MarkerList& markers);
