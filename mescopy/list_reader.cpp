// Parsing the lines of header lists, thread lists and their data files.
#include "mescopy/list_reader.h"

#include <algorithm>
#include <limits>

namespace mescopy {

namespace {

constexpr std::size_t kMarkColumn = 8;
// Numbers larger than any offset a file can have are held at this value instead of wrapping.
constexpr std::uint64_t kNumberCeiling = std::numeric_limits<std::uint64_t>::max() / 16;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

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

}  // namespace

TitleLine parseTitleLine(std::string_view line) {
  TitleLine parsed;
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
