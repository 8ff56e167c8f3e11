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

// The capital of an ASCII small letter; any other byte as it is.
constexpr int upperAscii(int byte) {
  return isSmallLetter(byte) ? byte - 'a' + 'A' : byte;
}
constexpr char upperAscii(char byte) {
  return static_cast<char>(upperAscii(static_cast<int>(byte)));
}
constexpr unsigned char upperAscii(unsigned char byte) {
  return static_cast<unsigned char>(upperAscii(static_cast<int>(byte)));
}

// The small letter of an ASCII capital; any other byte as it is.
constexpr int lowerAscii(int byte) {
  return isCapital(byte) ? byte - 'A' + 'a' : byte;
}
constexpr char lowerAscii(char byte) {
  return static_cast<char>(lowerAscii(static_cast<int>(byte)));
}
constexpr unsigned char lowerAscii(unsigned char byte) {
  return static_cast<unsigned char>(lowerAscii(static_cast<int>(byte)));
}

}  // namespace platform
