// Bit masks over the bytes of a block: bit i stands for byte i of a step of 64. The line
// scanners of the tools mark the bytes they look for (line ends, a mark) 64 at a time, 16 a
// compare where the processor has SSE2 and one at a time elsewhere, and then walk the bits
// instead of the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

inline constexpr std::size_t kMaskStep = 64;

// The bits of the first count bytes (at most 64) that are `value`, or either of two values,
// looked at one by one: the end of a block, and every step where the processor has no SSE2.
inline std::uint64_t equalMaskOf(const unsigned char* bytes, std::size_t count,
                                 unsigned char value) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < count && i < kMaskStep; ++i)
    mask |= static_cast<std::uint64_t>(bytes[i] == value) << i;
  return mask;
}

inline std::uint64_t eitherMaskOf(const unsigned char* bytes, std::size_t count, unsigned char a,
                                  unsigned char b) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < count && i < kMaskStep; ++i)
    mask |= static_cast<std::uint64_t>(bytes[i] == a || bytes[i] == b) << i;
  return mask;
}

#if defined(__SSE2__)
namespace byte_masks {

inline __m128i load16(const unsigned char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline std::uint64_t bitsOf(__m128i matches) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
}

inline std::uint64_t equal16(const unsigned char* bytes, __m128i value) {
  return bitsOf(_mm_cmpeq_epi8(load16(bytes), value));
}

inline std::uint64_t either16(const unsigned char* bytes, __m128i a, __m128i b) {
  __m128i chunk = load16(bytes);
  return bitsOf(_mm_or_si128(_mm_cmpeq_epi8(chunk, a), _mm_cmpeq_epi8(chunk, b)));
}

}  // namespace byte_masks
#endif

// The bits of the 64 bytes from bytes that are `value`.
inline std::uint64_t equalMask64(const unsigned char* bytes, unsigned char value) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi8(static_cast<char>(value));
  return byte_masks::equal16(bytes, v) | byte_masks::equal16(bytes + 16, v) << 16 |
         byte_masks::equal16(bytes + 32, v) << 32 | byte_masks::equal16(bytes + 48, v) << 48;
#else
  return equalMaskOf(bytes, kMaskStep, value);
#endif
}

// The bits of the 64 bytes from bytes that are a or b (a CR or an LF, say).
inline std::uint64_t eitherMask64(const unsigned char* bytes, unsigned char a, unsigned char b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  return byte_masks::either16(bytes, va, vb) | byte_masks::either16(bytes + 16, va, vb) << 16 |
         byte_masks::either16(bytes + 32, va, vb) << 32 |
         byte_masks::either16(bytes + 48, va, vb) << 48;
#else
  return eitherMaskOf(bytes, kMaskStep, a, b);
#endif
}

}  // namespace platform
