// Parsing the lines of header lists, thread lists and their data files.
#include "mescopy/list_reader.h"

#include <algorithm>
#include <limits>

#include "platform/ascii.h"

namespace mescopy {

namespace {

using platform::isDigit;

constexpr std::size_t kMarkColumn = 8;
// Numbers larger than any offset a file can have are held at this value instead of wrapping.
constexpr std::uint64_t kNumberCeiling = std::numeric_limits<std::uint64_t>::max() / 16;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && isBlank(line[at])) ++at;
  return at;
}

// Reads the decimal digits from `at`; returns the position after them.
std::size_t readNumber(std::string_view line, std::size_t at, std::uint64_t& value) {
  value = 0;
  for (; at < line.size() && isDigit(line[at]); ++at) {
    std::uint64_t digit = static_cast<std::uint64_t>(line[at] - '0');
    value = value >= kNumberCeiling ? kNumberCeiling : value * 10 + digit;
  }
  return at;
}

std::size_t skipWord(std::string_view line, std::size_t at) {
  while (at < line.size() && !isBlank(line[at]) && line[at] != '\n') ++at;
  return at;
}

// Offsets of up to this many digits cannot reach kNumberCeiling (10^18 lies below it), so
// they are read without the test for it.
constexpr std::size_t kDigitsBelowCeiling = 18;

// The usual header-list line: an offset of digits at its very start (eight, or nine for a log
// past 100 MB), followed by something else than a digit within the line, or the line's end.
// Reads it as the general reading in parseTitleLine does, without its tests at each digit;
// false for any other line (leading blanks, no digits, a number too long for the shortcut).
bool parseLeadingOffset(std::string_view line, TitleLine& parsed) {
  std::size_t at = 0;
  std::uint64_t value = 0;
  for (; at < line.size() && at < kDigitsBelowCeiling && isDigit(line[at]); ++at)
    value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
  if (at == 0 || (at < line.size() && isDigit(line[at])))
    return false;
  parsed.offset = value;
  parsed.hasOffset = true;
  std::size_t markColumn = std::max(kMarkColumn, at);
  parsed.mark = markColumn < line.size() ? static_cast<unsigned char>(line[markColumn]) : -1;
  return true;
}

}  // namespace

TitleLine parseTitleLine(std::string_view line) {
  TitleLine parsed;
  if (parseLeadingOffset(line, parsed))
    return parsed;
  std::size_t digitsStart = skipBlanks(line, 0);
  std::size_t digitsEnd = readNumber(line, digitsStart, parsed.offset);
  parsed.hasOffset = digitsEnd > digitsStart;
  std::size_t markColumn = std::max(kMarkColumn, digitsEnd);
  if (markColumn < line.size())
    parsed.mark = static_cast<unsigned char>(line[markColumn]);
  return parsed;
}

int threadListMark(std::string_view line) {
  return line.empty() ? -1 : static_cast<unsigned char>(line[0]);
}

DataRecord parseDataLine(std::string_view line) {
  DataRecord record;
  std::size_t at = readNumber(line, skipBlanks(line, 0), record.start);
  at = readNumber(line, skipBlanks(line, at), record.end);
  at = skipWord(line, skipBlanks(line, at));
  readNumber(line, skipBlanks(line, at), record.level);
  return record;
}

}  // namespace mescopy
