#include "tabulo32/block_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulo32 {

namespace {

bool isLineBreak(unsigned char byte) {
  return byte == '\r' || byte == '\n';
}

// The marks of up to 64 bytes, one at a time: the block's last, partial word (and every word
// where the processor has no SSE2).
std::uint64_t marksOneByOne(const unsigned char* bytes, std::size_t size) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < size; ++i)
    marks |= static_cast<std::uint64_t>(isLineBreak(bytes[i])) << i;
  return marks;
}

#if defined(__SSE2__)
std::uint64_t marksOf16(const unsigned char* bytes) {
  __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(breaks));
}

std::uint64_t marksOf64(const unsigned char* bytes) {
  return marksOf16(bytes) | marksOf16(bytes + 16) << 16 | marksOf16(bytes + 32) << 32 |
         marksOf16(bytes + 48) << 48;
}
#else
std::uint64_t marksOf64(const unsigned char* bytes) {
  return marksOneByOne(bytes, kMarkBits);
}
#endif

}  // namespace

void markBlock(BlockMarks& marks, std::span<const unsigned char> block) {
  std::size_t whole = block.size() / kMarkBits;
  for (std::size_t word = 0; word < whole; ++word)
    marks[word] = marksOf64(block.data() + word * kMarkBits);
  // The last word only as far as the block goes: no mark beyond its fill.
  marks[whole] = marksOneByOne(block.data() + whole * kMarkBits, block.size() % kMarkBits);
}

}  // namespace tabulo32
