// ASCII tests and case folding of single bytes, as the tools' rules use them: only the bytes
// "0"-"9", "A"-"Z" and "a"-"z" count, whatever the locale, and every other byte (a Shift-JIS
// byte above 0x7F among them) is no digit, no letter and folds to itself. A byte may be given
// as char, unsigned char or int (-1, "no byte", is none of them).
//
// These look at one byte alone. Where a text may hold Shift-JIS, a trail byte such as 0x5C or
// 0x61 is no sign and no letter of its own: code that folds or splits such a text walks it a
// character at a time first and uses these on single-byte characters only (logfold/shift_jis.h,
// platform/paths.h).
#pragma once

namespace platform {

constexpr bool isDigit(int byte) {
  return byte >= '0' && byte <= '9';
}

constexpr bool isCapital(int byte) {
  return byte >= 'A' && byte <= 'Z';
}

constexpr bool isSmallLetter(int byte) {
  return byte >= 'a' && byte <= 'z';
}

constexpr bool isAsciiLetter(int byte) {
  return isCapital(byte) || isSmallLetter(byte);
}

// The capital of an ASCII small letter; any other byte as it is. The result has the type of
// the byte given (int, char or unsigned char).
template <typename Byte>
constexpr Byte upperAscii(Byte byte) {
  return isSmallLetter(byte) ? static_cast<Byte>(byte - 'a' + 'A') : byte;
}

// The small letter of an ASCII capital; any other byte as it is, in the type given.
template <typename Byte>
constexpr Byte lowerAscii(Byte byte) {
  return isCapital(byte) ? static_cast<Byte>(byte - 'A' + 'a') : byte;
}

}  // namespace platform
