// The ASCII helpers: only "0"-"9", "A"-"Z" and "a"-"z" count, whatever the byte's type, and no
// byte above 0x7F (a Shift-JIS lead or trail byte) is a digit or a letter or changes when folded.
#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, DigitsAreTheTenDigitsOnly) {
  for (int byte = -1; byte < 256; ++byte)
    EXPECT_EQ(platform::isDigit(byte), byte >= 0x30 && byte <= 0x39) << byte;
  EXPECT_TRUE(platform::isDigit('7'));
  EXPECT_FALSE(platform::isDigit(static_cast<char>(0xB7)));  // negative as a signed char
}

TEST(Ascii, LettersAreTheFiftyTwoLettersOnly) {
  for (int byte = -1; byte < 256; ++byte) {
    const bool capital = byte >= 0x41 && byte <= 0x5A;
    const bool small = byte >= 0x61 && byte <= 0x7A;
    EXPECT_EQ(platform::isCapital(byte), capital) << byte;
    EXPECT_EQ(platform::isAsciiLetter(byte), capital || small) << byte;
  }
  EXPECT_FALSE(platform::isAsciiLetter('@'));
  EXPECT_FALSE(platform::isAsciiLetter('['));
  EXPECT_FALSE(platform::isAsciiLetter('`'));
  EXPECT_FALSE(platform::isAsciiLetter('{'));
}

TEST(Ascii, FoldingMakesSmallLettersCapitalAndLeavesEveryOtherByte) {
  for (int byte = -1; byte < 256; ++byte) {
    const int expected = byte >= 0x61 && byte <= 0x7A ? byte - 0x20 : byte;
    EXPECT_EQ(platform::upperAscii(byte), expected) << byte;
    if (byte >= 0) {
      const auto asUnsigned = static_cast<unsigned char>(byte);
      EXPECT_EQ(platform::upperAscii(asUnsigned), static_cast<unsigned char>(expected)) << byte;
      EXPECT_EQ(platform::upperAscii(static_cast<char>(asUnsigned)), static_cast<char>(expected))
          << byte;
    }
  }
  static_assert(platform::upperAscii('q') == 'Q');
  static_assert(platform::upperAscii('\x95') == '\x95');  // a lead byte stays
}

TEST(Ascii, LoweringMakesCapitalsSmallAndLeavesEveryOtherByte) {
  for (int byte = -1; byte < 256; ++byte) {
    const int expected = byte >= 0x41 && byte <= 0x5A ? byte + 0x20 : byte;
    EXPECT_EQ(platform::lowerAscii(byte), expected) << byte;
  }
  static_assert(platform::lowerAscii('Q') == 'q');
  static_assert(platform::lowerAscii('\x81') == '\x81');  // a lead byte stays
}

}  // namespace
