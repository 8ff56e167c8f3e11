// iconv from CP932, and wcwidth over the locale's multibyte text.
#include "mesview/sjis_text.h"

#include <langinfo.h>

#include <cerrno>
#include <cwchar>

#include "platform/ascii.h"

namespace mesview {

namespace {

bool isUnicodeCodeset(const std::string& codeset) {
  std::string upper;
  for (char byte : codeset) upper += platform::upperAscii(byte);
  return upper.starts_with("UTF") || upper.starts_with("UCS");
}

// UTF-8 (not UTF-16 or UTF-32, where the bytes of U+FFFD in UTF-8 would be no text).
bool isUtf8Codeset(const std::string& codeset) {
  return isUnicodeCodeset(codeset) && codeset.find('8') != std::string::npos;
}

// The bytes one unconvertible character takes at the start of rest: two for a lead byte with
// a byte after it, else one.
std::size_t unconvertibleLength(std::string_view rest) {
  // Taking both bytes keeps the trail byte, which may look like ASCII, from appearing as a stray
  // character.
  if (rest.size() >= 2 && isShiftJisLeadByte(static_cast<unsigned char>(rest[0])))
    return 2;
  return 1;
}

// One character of text from its start: its length in bytes (at least 1) and its width.
std::size_t nextCharacter(std::string_view text, std::mbstate_t& state, int& width) {
  wchar_t character = 0;
  std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
  // Broken or cut-off text counts as one byte of width 1, with fresh state, so callers can go on
  // behind it.
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
    state = std::mbstate_t{};
    width = 1;
    return 1;
  }
  // A NUL character reports length 0, which would stall the callers' loops.
  if (length == 0)
    length = 1;
  int measured = ::wcwidth(character);
  width = measured < 0 ? 1 : measured;
  return length;
}

}  // namespace

std::string localeCodeset() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset == nullptr ? std::string("ANSI_X3.4-1968") : std::string(codeset);
}

ShiftJisConverter::ShiftJisConverter(const std::string& targetCodeset)
    : descriptor_(::iconv_open(targetCodeset.c_str(), "CP932")),
      replacement_(isUtf8Codeset(targetCodeset) ? "\xEF\xBF\xBD" : "?"),
      utf8Target_(isUtf8Codeset(targetCodeset)) {}

std::string ShiftJisConverter::convertToolOutput(std::string_view text) {
  // The choice is made for the text as a whole: one invalid byte sends all of it through convert.
  // Plain ASCII passes unchanged.
  if (utf8Target_ && isValidUtf8(text))
    return std::string(text);
  return convert(text);
}

bool isValidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    auto lead = static_cast<unsigned char>(text[at]);
    // The high bits give the length: 0xE3 shifted by 4 is 0xE, so 3 bytes. A continuation byte in
    // this place gives 0 and is refused.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A two-byte lead below 0xC2 would encode a value that fits in one byte.
    if (length == 0 || at + length > text.size() || (length == 2 && lead < 0xC2))
      return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
        return false;
    }
    at += length;
  }
  return true;
}

ShiftJisConverter::~ShiftJisConverter() {
  if (ready())
    ::iconv_close(descriptor_);
}

// Converts piece by piece through a fixed buffer. iconv advances in and out even when it stops
// early, so whatever was converted is kept before errno decides how to go on. The descriptor is
// reset first, so state left by an earlier call does not carry over.
std::string ShiftJisConverter::convert(std::string_view shiftJis) {
  std::string result;
  if (!ready())
    return result;
  ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
  // Room for two-byte characters that become three bytes, as kanji do in UTF-8.
  result.reserve(shiftJis.size() * 3 / 2 + 16);
  char outBuffer[4096];
  std::string_view rest = shiftJis;
  while (!rest.empty()) {
    char* in = const_cast<char*>(rest.data());
    std::size_t inLeft = rest.size();
    char* out = outBuffer;
    std::size_t outLeft = sizeof outBuffer;
    std::size_t done = ::iconv(descriptor_, &in, &inLeft, &out, &outLeft);
    int failure = done == static_cast<std::size_t>(-1) ? errno : 0;
    result.append(outBuffer, static_cast<std::size_t>(out - outBuffer));
    rest = rest.substr(rest.size() - inLeft);
    // The buffer was full; its content is already in result, so the rest can follow.
    if (failure == E2BIG)
      continue;
    // EINVAL means a character cut off at the end of the text. A lone 0x81 there drops one byte, a
    // refused 0x81 with a byte after it drops two, and each gives one replacement.
    if (failure == EILSEQ || failure == EINVAL) {
      result += replacement_;
      rest = rest.substr(unconvertibleLength(rest));
      ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    if (failure != 0)
      break;
  }
  // A stateful target set may need closing bytes to return to its initial state.
  char* out = outBuffer;
  std::size_t outLeft = sizeof outBuffer;
  ::iconv(descriptor_, nullptr, nullptr, &out, &outLeft);
  result.append(outBuffer, static_cast<std::size_t>(out - outBuffer));
  return result;
}

int displayWidth(std::string_view text) {
  std::mbstate_t state{};
  int total = 0;
  while (!text.empty()) {
    int width = 0;
    std::size_t length = nextCharacter(text, state, width);
    total += width;
    text.remove_prefix(length);
  }
  return total;
}

std::size_t prefixFittingWidth(std::string_view text, int columns) {
  std::mbstate_t state{};
  std::size_t taken = 0;
  int used = 0;
  while (taken < text.size()) {
    int width = 0;
    std::size_t length = nextCharacter(text.substr(taken), state, width);
    // With 5 columns and characters of width 2, two are taken, since a third would make 6. A
    // zero-width character after a full prefix still fits.
    if (used + width > columns)
      break;
    used += width;
    taken += length;
  }
  return taken;
}

}  // namespace mesview
