// The words of the source data.
#include "markmove/source_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace markmove {

TextFile::TextFile(platform::File& input, std::size_t capacity)
    : file(input), buffer(std::max<std::size_t>(capacity, 16)) {}

bool TextFile::refill() {
  if (atEnd)
    return false;
  std::int64_t got = file.read(buffer);
  position = 0;
  if (got <= 0) {
    readFailed = got < 0;
    atEnd = true;
    fill = 0;
    return false;
  }
  fill = static_cast<std::size_t>(got);
  const void* mark = std::memchr(buffer.data(), 0x1A, fill);
  if (mark != nullptr) {
    fill = static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - buffer.data());
    atEnd = true;
  }
  return true;
}

int TextFile::refillAndTake() {
  while (position >= fill) {
    if (!refill())
      return -1;
  }
  return buffer[position++];
}

bool TextFile::nextLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position >= fill && !refill())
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
      // CR LF reads as LF; the CR may have ended the block before.
      if (!line.empty() && line.back() == '\r')
        line.back() = '\n';
      else
        line.push_back('\n');
      return true;
    }
  }
}

namespace {

constexpr std::uint64_t kIndexCeiling = std::numeric_limits<std::uint64_t>::max() / 16;

bool isWhiteSpace(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
         byte == '\f';
}

// The next word; false when only white space (or nothing) is left.
bool readWord(const NextByte& data, std::string& word) {
  word.clear();
  int byte = data();
  while (byte >= 0 && isWhiteSpace(byte)) byte = data();
  while (byte >= 0 && !isWhiteSpace(byte)) {
    word.push_back(static_cast<char>(byte));
    byte = data();
  }
  return !word.empty();
}

}  // namespace

bool parseIndex(const std::string& word, std::uint64_t& index) {
  index = 0;
  if (word.empty())
    return false;
  for (char c : word) {
    if (c < '0' || c > '9')
      return false;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    index = index >= kIndexCeiling ? kIndexCeiling : index * 10 + digit;
  }
  return true;
}

bool readRecord(const NextByte& data, SourceRecord& record) {
  std::string word;
  record = SourceRecord{};
  for (int field = 0; field < 4; ++field) {
    if (!readWord(data, word))
      return false;
    if (field == 2)
      record.hasIndex = parseIndex(word, record.targetIndex);
  }
  return true;
}

}  // namespace markmove
