// Parsing the lines of header lists, thread lists and their data files.
#include "mescopy/list_reader.h"

#include <algorithm>
#include <cstring>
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

ListReader::ListReader(platform::File& input, std::size_t capacity)
    : file(input), buffer(std::max<std::size_t>(capacity, 16)) {}

namespace {

bool refill(ListReader& reader) {
  if (reader.atEnd)
    return false;
  std::int64_t got = reader.file.read(reader.buffer);
  reader.position = 0;
  if (got <= 0) {
    reader.readFailed = got < 0;
    reader.atEnd = true;
    reader.fill = 0;
    return false;
  }
  reader.fill = static_cast<std::size_t>(got);
  const void* mark = std::memchr(reader.buffer.data(), 0x1A, reader.fill);
  if (mark != nullptr) {
    reader.fill =
        static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - reader.buffer.data());
    reader.atEnd = true;
  }
  return true;
}

}  // namespace

bool ListReader::next(std::string& line) {
  line.clear();
  for (;;) {
    if (position >= fill && !refill(*this))
      return !line.empty();
    const unsigned char* start = buffer.data() + position;
    std::size_t available = fill - position;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t take = lf != nullptr
                           ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - start)
                           : available;
    line.append(reinterpret_cast<const char*>(start), take);
    position += take;
    if (lf != nullptr) {
      ++position;
      // CR LF reads as LF; the CR may have come at the end of the block before.
      if (!line.empty() && line.back() == '\r')
        line.back() = '\n';
      else
        line.push_back('\n');
      return true;
    }
  }
}

TitleLine parseTitleLine(std::string_view line) {
  TitleLine parsed;
  std::size_t digitsEnd = readNumber(line, skipBlanks(line, 0), parsed.offset);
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
