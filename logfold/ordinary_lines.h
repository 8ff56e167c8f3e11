// Finding runs of ordinary lines for the walks that copy a log: a line that opens with none of
// the bytes a header or a marker line may open with, and that ends with CR LF, is copied as it
// is, so a walk may pass a whole run of such lines in one step and test one by one only the
// lines between the runs. The run is found 64 bytes at a time: the CR and LF bytes of a step
// are marked at once, a step whose every CR is followed by an LF (and every LF preceded by a
// CR) holds only CR LF line ends, and only the first byte of each line start is looked at.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/byte_masks.h"

namespace ordinarylines {

// A set of byte values, one bit each: the first bytes of the lines that are tested one by one.
using FirstByteSet = std::array<std::uint64_t, 4>;

inline void addByte(FirstByteSet& set, unsigned char byte) {
  set[byte / 64] |= std::uint64_t{1} << (byte % 64);
}

inline bool holds(const FirstByteSet& set, unsigned char byte) {
  return ((set[byte / 64] >> (byte % 64)) & 1) != 0;
}

// The CR and LF bytes of 64 bytes: bit i set where byte i is one.
struct BreakMarks {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
};

// The marks of the 64 bytes from p.
inline BreakMarks breakMarksOf64(const unsigned char* bytes, std::size_t p) {
  return {platform::equalMask64(bytes + p, '\r'), platform::equalMask64(bytes + p, '\n')};
}

// From the line start `from`, passes every line that opens with a byte not in tested (an empty
// line opens with its line end) and ends with CR LF, and returns the start of the first line
// it does not pass: one that opens with a byte of tested, one with another line end, or one
// that reaches into the last bytes before limit, which are left to the caller (only whole
// 64-byte steps below limit are read). A line start at limit is returned as it is. Bytes at
// and past limit are never read. With testFirst false, the first line is passed whatever byte
// it opens with (the caller has tested it already).
inline std::size_t ordinaryRunEnd(const unsigned char* bytes, std::size_t from, std::size_t limit,
                                  const FirstByteSet& tested, bool testFirst = true) {
  if (from >= limit || (testFirst && holds(tested, bytes[from])))
    return from;
  std::size_t lineStart = from;
  // 1 when the last byte of the step before is a CR: the first of this step must be an LF.
  std::uint64_t carry = 0;
  for (std::size_t q = from; q + 64 <= limit; q += 64) {
    const BreakMarks marks = breakMarksOf64(bytes, q);
    // Bit i of odd: byte i is an LF without a CR before it, or byte i - 1 a CR without an LF.
    const std::uint64_t odd = ((marks.cr << 1) | carry) ^ marks.lf;
    carry = marks.cr >> 63;
    std::uint64_t lineEnds = marks.lf;
    if (odd != 0)
      lineEnds &= (std::uint64_t{1} << std::countr_zero(odd)) - 1;
    for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
      const std::size_t start = q + static_cast<std::size_t>(std::countr_zero(lineEnds)) + 1;
      if (start >= limit || holds(tested, bytes[start]))
        return start;
      lineStart = start;
    }
    if (odd != 0)
      return lineStart;
  }
  return lineStart;
}

}  // namespace ordinarylines
