// Finding the lines that hold one given byte at one given column, for the counting scan of a
// log: every header of the H layout holds "[" at column 5 and every compact header "/" at
// column 18, and few other lines do, so a scan that looks only at those lines looks at a small
// part of the log's lines. A line starts after a CR or an LF.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/byte_masks.h"

namespace markedlines {

inline bool isLineBreak(unsigned char byte) {
  return byte == '\r' || byte == '\n';
}

// Bit i set: bytes[p + i] is mark, for the 64 bytes from p.
inline std::uint64_t marksOf64(const unsigned char* bytes, std::size_t p, unsigned char mark) {
  return platform::equalMask64(bytes + p, mark);
}

// Calls found(start) for every start with from < start < until, in ascending order, where
// the byte before start is a CR or an LF and the byte at start + column is mark. The bytes
// from `from` up to end are read, no others: a line whose mark column lies at or past end is
// not found.
template <typename Found>
void forEachMarkedLine(const unsigned char* bytes, std::size_t from, std::size_t until,
                       std::size_t end, std::size_t column, unsigned char mark, Found found) {
  // The mark column p = start + column runs over (from + column, until + column), below end.
  std::size_t p = from + column + 1;
  const std::size_t stop = until + column < end ? until + column : end;
  for (; p + 64 <= stop; p += 64) {
    for (std::uint64_t marks = marksOf64(bytes, p, mark); marks != 0; marks &= marks - 1) {
      std::size_t start = p + static_cast<std::size_t>(std::countr_zero(marks)) - column;
      if (isLineBreak(bytes[start - 1]))
        found(start);
    }
  }
  for (; p < stop; ++p) {
    if (bytes[p] == mark && isLineBreak(bytes[p - column - 1]))
      found(p - column);
  }
}

}  // namespace markedlines
