// Walking Shift-JIS text a character at a time.
#include "logfold/shift_jis.h"

#include "platform/ascii.h"

// Bytes 0xA0 to 0xDF, half-width katakana among them, fall between the two ranges and so count as
// single bytes.
bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

std::size_t characterLength(std::string_view text, std::size_t at) {
  // The length test comes first, so a lead byte in last place never causes a read past the end.
  if (at + 1 < text.size() && isLeadByte(static_cast<unsigned char>(text[at])) &&
      isTrailByte(static_cast<unsigned char>(text[at + 1])))
    return 2;
  return 1;
}

std::size_t findSingleByte(std::string_view text, char wanted, std::size_t from) {
  // Stepping by whole characters passes over trail bytes: in 95 5C 5C a search for 5C gives offset
  // 2, not 1.
  for (std::size_t at = from; at < text.size(); at += characterLength(text, at)) {
    if (text[at] == wanted && characterLength(text, at) == 1)
      return at;
  }
  return std::string_view::npos;
}

std::string upperCaseSingleBytes(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = characterLength(text, at);
    // A pair is copied whole, so 83 61 61 becomes 83 61 41.
    if (length == 1)
      upper += platform::upperAscii(text[at]);
    else
      upper.append(text.substr(at, length));
    at += length;
  }
  return upper;
}
