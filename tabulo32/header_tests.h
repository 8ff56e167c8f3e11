// Recognising the lines of plain-layout and H-layout logs by their columns.
//
// Columns count bytes from 0; a column past the line's end holds no byte (0 here). Every
// number field is read only within its own columns, so a short or blank field never runs on
// into the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tabulo32/decimal.h"
#include "tabulo32/line_reader.h"

namespace tabulo32 {

// The byte at column, or 0 past the end of the line.
inline unsigned char columnByte(Line line, std::size_t column) {
  return column < line.size() ? line[column] : 0;
}

// The line without its LF.
inline Line lineText(Line line) {
  if (!line.empty() && line.back() == '\n')
    return line.first(line.size() - 1);
  return line;
}

// Plain layout: "NNN/KKK ..." (a three-digit header), "NNNNN/KKKKK ..." (a five-digit
// header), and the date line under a header with YY/MM/DD at column 7 and HH:MM at column 16.
inline bool isThreeDigitHeader(Line line) {
  return columnByte(line, 3) == '/' && columnByte(line, 7) == ' ' && fieldNumber(line, 0, 3) != 0 &&
         fieldNumber(line, 4, 7) != 0;
}

inline bool isFiveDigitHeader(Line line) {
  return columnByte(line, 5) == '/' && columnByte(line, 11) == ' ' &&
         fieldNumber(line, 0, 5) != 0 && fieldNumber(line, 6, 11) != 0;
}

inline bool isDateLine(Line line) {
  return columnByte(line, 9) == '/' && columnByte(line, 12) == '/' && columnByte(line, 18) == ':' &&
         fieldNumber(line, 7, 9) != 0 && fieldNumber(line, 10, 12) != 0 &&
         fieldNumber(line, 13, 15) != 0;
}

// A plain-layout header of either form, tested and numbered in one go.
enum class PlainForm { none, threeDigit, fiveDigit };
struct PlainHeader {
  PlainForm form = PlainForm::none;
  std::int32_t number = 0;
};

inline PlainHeader plainHeader(Line line) {
  if (columnByte(line, 3) == '/' && columnByte(line, 7) == ' ') {
    std::int32_t number = fieldNumber(line, 0, 3);
    if (number != 0 && fieldNumber(line, 4, 7) != 0)
      return {PlainForm::threeDigit, number};
  }
  if (columnByte(line, 5) == '/' && columnByte(line, 11) == ' ') {
    std::int32_t number = fieldNumber(line, 0, 5);
    if (number != 0 && fieldNumber(line, 6, 11) != 0)
      return {PlainForm::fiveDigit, number};
  }
  return {};
}

// H layout: "NNN  [YY/MM/DD HH:MM]  ABC01234      text".
//
// Most lines of a log are no header, and one byte tells them: a header runs past column 20
// and has "[" at column 5. A line that fails this is no header; the full test below begins
// with it, so the answer is the same either way.
inline bool mayBeHLayoutHeader(Line line) {
  return line.size() > 20 && line[5] == '[';
}

inline bool isHLayoutHeader(Line line) {
  return mayBeHLayoutHeader(line) && columnByte(line, 3) == ' ' && columnByte(line, 4) == ' ' &&
         columnByte(line, 20) == ']' && fieldNumber(line, 0, 3) != 0 &&
         fieldNumber(line, 6, 8) != 0 && fieldNumber(line, 9, 11) != 0 &&
         fieldNumber(line, 12, 14) != 0;
}

inline std::int32_t hLayoutHeaderNumber(Line line) {
  return fieldNumber(line, 0, 3);
}

}  // namespace tabulo32
