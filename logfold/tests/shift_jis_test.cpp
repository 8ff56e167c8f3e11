// Tests of Shift-JIS text walked a character at a time: which bytes lead and trail, how long a
// character is, where the single-byte separators are, and which letters are folded.
#include "logfold/shift_jis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogfoldShiftJis, LeadAndTrailBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(isLeadByte(b), (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC))
        << byte;
    EXPECT_EQ(isTrailByte(b), (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC))
        << byte;
  }
}

TEST(LogfoldShiftJis, CharactersSeparatorsAndCapitals) {
  struct Case {
    std::string text;
    std::size_t firstLength;
    std::size_t backslash;  // the first single-byte "\"
    std::string upper;
  };
  constexpr std::size_t none = std::string::npos;
  const Case cases[] = {
      {"abc\\x", 1, 3, "ABC\\X"},
      // 表 (95 5C) and ソ (83 5C): the trail byte 5C is no "\".
      {"\x95\x5c", 2, none, "\x95\x5c"},
      {"\x95\x5c\\mes01", 2, 2, "\x95\x5c\\MES01"},
      {"\x83\x5c\x83\x5c\\", 2, 4, "\x83\x5c\x83\x5c\\"},
      {"\xe0\x5c\\", 2, 2, "\xe0\x5c\\"},
      // ッ (83 62), ヂ (83 61), ホ (83 7A): trail bytes that look like small letters stay.
      {"\x83\x62x", 2, none, "\x83\x62X"},
      {"a\x83\x61\x83\x7a"
       "b",
       1, none,
       "A\x83\x61\x83\x7a"
       "B"},
      // A trail byte from 0x80 on (ム, 83 80), and 0x81 after a lead.
      {"\x83\x80z\x81\x81z", 2, none, "\x83\x80Z\x81\x81Z"},
      // Half-width katakana are single bytes; a lead byte alone (at the end, or before a byte that
      // cannot follow it) is a character of its own.
      {"\xb1z\\", 1, 2, "\xb1Z\\"},
      {"z\x83", 1, none, "Z\x83"},
      {"\x83\x30z\\", 1, 3, "\x83\x30Z\\"},
      {"\x83\x7f\\", 1, 2, "\x83\x7f\\"},
      {"", 1, none, ""},
  };
  for (const Case& c : cases) {
    if (!c.text.empty()) {
      EXPECT_EQ(characterLength(c.text, 0), c.firstLength) << c.text;
    }
    EXPECT_EQ(findSingleByte(c.text, '\\'), c.backslash) << c.text;
    EXPECT_EQ(upperCaseSingleBytes(c.text), c.upper) << c.text;
  }
  EXPECT_EQ(findSingleByte("a.b\x83\x5c.c", '.', 2), 5u);
}

}  // namespace
