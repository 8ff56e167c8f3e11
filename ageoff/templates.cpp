// Template matching over byte classes, and the header tests built on it.
#include "ageoff/templates.h"

#include <array>
#include <cstdint>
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

constexpr bool acceptsByte(char templateChar, unsigned char byte) {
  if (templateChar >= 'A' && templateChar <= 'P') {
    unsigned mask = static_cast<unsigned>(templateChar - 'A');
    return (mask & kClassOf[byte]) != 0;
  }
  return static_cast<unsigned char>(templateChar) == byte;
}

bool isDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// A fixed template compiled for speed: for every byte value, the set of columns that accept
// it. The headers are tested on every line of every pass, so this is the hot path.
struct CompiledTemplate {
  std::size_t length = 0;
  std::array<std::uint64_t, 256> columnsAccepting{};
};

constexpr CompiledTemplate compileTemplate(std::string_view pattern) {
  CompiledTemplate compiled;
  compiled.length = pattern.size();
  for (std::size_t column = 0; column < pattern.size() && column < 64; ++column) {
    for (int byte = 0; byte < 256; ++byte) {
      if (acceptsByte(pattern[column], static_cast<unsigned char>(byte)))
        compiled.columnsAccepting[static_cast<std::size_t>(byte)] |= std::uint64_t{1} << column;
    }
  }
  return compiled;
}

bool matchCompiled(std::span<const unsigned char> line, const CompiledTemplate& compiled) {
  if (line.size() < compiled.length)
    return false;
  for (std::size_t column = 0; column < compiled.length; ++column) {
    if (((compiled.columnsAccepting[line[column]] >> column) & 1) == 0)
      return false;
  }
  return true;
}

static_assert(kMHeaderDated.size() <= 64 && kMHeaderForwarded.size() <= 64);

constexpr CompiledTemplate kCompiledH = compileTemplate(kHHeader);
constexpr CompiledTemplate kCompiledMDated = compileTemplate(kMHeaderDated);
constexpr CompiledTemplate kCompiledMForwarded = compileTemplate(kMHeaderForwarded);
constexpr CompiledTemplate kCompiledMShort = compileTemplate(kMHeaderShort);
constexpr CompiledTemplate kCompiledMMonthDay = compileTemplate(kMHeaderMonthDay);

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
  // Most lines are body text: their first byte settles it before the whole template is tried.
  return line.size() >= kHHeader.size() && isDigit(line[0]) && matchCompiled(line, kCompiledH);
}

MHeader classifyMHeader(std::span<const unsigned char> line) {
  // Every form is at least 27 bytes long with a digit at column 1 and ">" or a digit at 25.
  if (line.size() < kMHeaderShort.size() || !isDigit(line[1]) ||
      (line[25] != '>' && !isDigit(line[25])))
    return MHeader::none;
  if (matchCompiled(line, kCompiledMDated) || matchCompiled(line, kCompiledMForwarded))
    return MHeader::dated;
  if (matchCompiled(line, kCompiledMShort) || matchCompiled(line, kCompiledMMonthDay))
    return MHeader::undated;
  return MHeader::none;
}

bool isPlainStart(std::span<const unsigned char> line) {
  return !line.empty() && isDigit(line[0]);
}

bool isPlainEnd(std::span<const unsigned char> line) {
  return equalsText(line, kPlainTerminator);
}

bool equalsText(std::span<const unsigned char> bytes, std::string_view text) {
  return bytes.size() == text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

bool startsWithText(std::span<const unsigned char> bytes, std::string_view text) {
  if (bytes.size() < text.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[i] != static_cast<unsigned char>(text[i]))
      return false;
  }
  return true;
}

}  // namespace ageoff
