// Template matching over byte classes, and the header tests built on it.
#include "ageoff/templates.h"

#include <array>
#include <cstring>

namespace ageoff {

namespace {

constexpr unsigned char kSpaceClass = 1;
constexpr unsigned char kDigitClass = 2;
constexpr unsigned char kCapitalClass = 4;
constexpr unsigned char kOtherClass = 8;

constexpr std::array<unsigned char, 256> makeClassTable() {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    unsigned char byteClass = kOtherClass;
    if (byte == ' ')
      byteClass = kSpaceClass;
    else if (byte >= '0' && byte <= '9')
      byteClass = kDigitClass;
    else if (byte >= 'A' && byte <= 'Z')
      byteClass = kCapitalClass;
    table[static_cast<std::size_t>(byte)] = byteClass;
  }
  return table;
}

constexpr std::array<unsigned char, 256> kClassOf = makeClassTable();

bool acceptsByte(char templateChar, unsigned char byte) {
  if (templateChar >= 'A' && templateChar <= 'P') {
    unsigned mask = static_cast<unsigned>(templateChar - 'A');
    return (mask & kClassOf[byte]) != 0;
  }
  return static_cast<unsigned char>(templateChar) == byte;
}

}  // namespace

bool matchTemplate(std::span<const unsigned char> line, std::string_view pattern) {
  if (line.size() < pattern.size())
    return false;
  for (std::size_t column = 0; column < pattern.size(); ++column) {
    if (!acceptsByte(pattern[column], line[column]))
      return false;
  }
  return true;
}

bool isHHeader(std::span<const unsigned char> line) {
  return matchTemplate(line, kHHeader);
}

MHeader classifyMHeader(std::span<const unsigned char> line) {
  if (matchTemplate(line, kMHeaderDated) || matchTemplate(line, kMHeaderForwarded))
    return MHeader::dated;
  if (matchTemplate(line, kMHeaderShort) || matchTemplate(line, kMHeaderMonthDay))
    return MHeader::undated;
  return MHeader::none;
}

bool isPlainStart(std::span<const unsigned char> line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

bool isPlainEnd(std::span<const unsigned char> line) {
  return equalsText(line, kPlainTerminator);
}

bool equalsText(std::span<const unsigned char> bytes, std::string_view text) {
  return bytes.size() == text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

bool startsWithText(std::span<const unsigned char> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

}  // namespace ageoff
