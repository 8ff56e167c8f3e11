// Recognising the lines of plain-layout and H-layout logs by their columns.
//
// Columns count bytes from 0; a column past the line's end holds no byte (0 here). Every
// number field is read only within its own columns, so a short or blank field never runs on
// into the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tabulo32 {

using Line = std::span<const unsigned char>;

// The byte at column, or 0 past the end of the line.
inline unsigned char columnByte(Line line, std::size_t column) {
  return column < line.size() ? line[column] : 0;
}

// The line without its LF.
Line lineText(Line line);

// Plain layout: "NNN/KKK ..." (a three-digit header), "NNNNN/KKKKK ..." (a five-digit header),
// and the date line under a header with YY/MM/DD at column 7 and HH:MM at column 16.
bool isThreeDigitHeader(Line line);
bool isFiveDigitHeader(Line line);
bool isDateLine(Line line);

// The message number of a plain-layout header of either form.
std::int32_t plainHeaderNumber(Line line, bool fiveDigit);

// H layout: "NNN  [YY/MM/DD HH:MM]  ABC01234      text".
bool isHLayoutHeader(Line line);
std::int32_t hLayoutHeaderNumber(Line line);

}  // namespace tabulo32
