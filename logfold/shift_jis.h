// Shift-JIS in the texts logfold examines byte by byte: configuration keys, the entry paths made
// from log paths, switches. A double-byte character is a lead byte (0x81-0x9F or 0xE0-0xFC)
// followed by a trail byte (0x40-0x7E or 0x80-0xFC). A trail byte is part of its character
// only: it is never an ASCII letter to fold, nor a "\" (表 is 95 5C), nor any other sign. So
// these texts are walked a character at a time from their start, and only single-byte
// characters are folded or taken for a separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

bool isLeadByte(unsigned char byte);
bool isTrailByte(unsigned char byte);

// The length of the character that starts at offset at: 2 for a lead byte followed by a trail
// byte, else 1 (a lead byte at the end of the text, or before a byte that cannot follow it,
// stands alone).
std::size_t characterLength(std::string_view text, std::size_t at);

// The offset of the first single-byte character wanted at or after from, which must start a
// character; npos when there is none.
std::size_t findSingleByte(std::string_view text, char wanted, std::size_t from = 0);

// text with the ASCII letters of its single-byte characters in capitals; double-byte
// characters stay as they are.
std::string upperCaseSingleBytes(std::string_view text);
