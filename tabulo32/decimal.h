// Decimal numbers as the library reads them: the standard conversion of text to a long
// integer (leading blanks skipped, an optional sign, digits up to the first other byte, no
// digit gives 0), with a 32-bit long as on the system the lists come from. Values beyond
// 32 bits are held at the nearest limit instead of wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tabulo32 {

// The value of the text in bytes; the text ends at the end of the span or at a zero byte.
std::int32_t parseLong(std::span<const unsigned char> text);

// The value of the field [begin, end) of a line, clipped to the line's bytes.
std::int32_t fieldNumber(std::span<const unsigned char> line, std::size_t begin, std::size_t end);

}  // namespace tabulo32
