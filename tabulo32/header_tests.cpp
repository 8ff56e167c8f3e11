// Column tests for the header and date lines of the plain and H layouts.
#include "tabulo32/header_tests.h"

#include "tabulo32/decimal.h"

namespace tabulo32 {

// Removes at most one LF. An empty line, or a piece cut off before its line end, comes back
// unchanged.
Line lineText(Line line) {
  if (!line.empty() && line.back() == '\n')
    return line.first(line.size() - 1);
  return line;
}

bool isThreeDigitHeader(Line line) {
  // Field ends are exclusive: in "012/120 " the numbers fill columns 0-2 and 4-6, between the
  // tested separators.
  return columnByte(line, 3) == '/' && columnByte(line, 7) == ' ' && fieldNumber(line, 0, 3) != 0 &&
         fieldNumber(line, 4, 7) != 0;
}

bool isFiveDigitHeader(Line line) {
  return columnByte(line, 5) == '/' && columnByte(line, 11) == ' ' &&
         fieldNumber(line, 0, 5) != 0 && fieldNumber(line, 6, 11) != 0;
}

bool isDateLine(Line line) {
  // Of the time only the colon is tested, so 00:00 passes.
  return columnByte(line, 9) == '/' && columnByte(line, 12) == '/' && columnByte(line, 18) == ':' &&
         fieldNumber(line, 7, 9) != 0 && fieldNumber(line, 10, 12) != 0 &&
         fieldNumber(line, 13, 15) != 0;
}

// fiveDigit must match the form that was recognised: "00123/00045 " read as three-digit would give
// 1, not 123.
std::int32_t plainHeaderNumber(Line line, bool fiveDigit) {
  return fiveDigit ? fieldNumber(line, 0, 5) : fieldNumber(line, 0, 3);
}

bool isHLayoutHeader(Line line) {
  // The date's slashes and the time are not tested.
  return columnByte(line, 3) == ' ' && columnByte(line, 4) == ' ' && columnByte(line, 5) == '[' &&
         columnByte(line, 20) == ']' && fieldNumber(line, 0, 3) != 0 &&
         fieldNumber(line, 6, 8) != 0 && fieldNumber(line, 9, 11) != 0 &&
         fieldNumber(line, 12, 14) != 0;
}

std::int32_t hLayoutHeaderNumber(Line line) {
  return fieldNumber(line, 0, 3);
}

}  // namespace tabulo32
