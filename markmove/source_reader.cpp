// The words of the source data.
#include "markmove/source_reader.h"

#include <limits>

#include "platform/ascii.h"

namespace markmove {

namespace {

// An index below this bound still fits in 64 bits after being multiplied by 10 with a digit added.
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
    // The white space that ends a word is consumed with it; the next call starts just behind it.
    byte = data();
  }
  return !word.empty();
}

}  // namespace

// On false, index may hold the digits read so far: "12x" leaves 12.
bool parseIndex(const std::string& word, std::uint64_t& index) {
  index = 0;
  if (word.empty())
    return false;
  for (char c : word) {
    if (!platform::isDigit(c))
      return false;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    index = index >= kIndexCeiling ? kIndexCeiling : index * 10 + digit;
  }
  return true;
}

// A third word that is no number still makes a whole record, with hasIndex false; "0 0 7 1" gives
// index 7.
bool readRecord(const NextByte& data, SourceRecord& record) {
  std::string word;
  record = SourceRecord{};
  // The fourth word is read though unused, so that the next call starts at a new record.
  for (int field = 0; field < 4; ++field) {
    if (!readWord(data, word))
      return false;
    if (field == 2)
      record.hasIndex = parseIndex(word, record.targetIndex);
  }
  return true;
}

}  // namespace markmove
