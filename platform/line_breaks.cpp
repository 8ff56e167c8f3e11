#include "platform/line_breaks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

bool isLineBreak(unsigned char byte) {
  return byte == '\r' || byte == '\n';
}

// The marks of up to 64 bytes, one at a time.
std::uint64_t marksOneByOne(const unsigned char* bytes, std::size_t size) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (isLineBreak(bytes[i]))
      marks |= std::uint64_t{1} << i;
  }
  return marks;
}

#if defined(__SSE2__)
// The marks of 16 bytes.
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
  return marksOneByOne(bytes, 64);
}
#endif

}  // namespace

void LineBreakFinder::markWindow(std::size_t start) {
  windowStart_ = start;
  std::size_t left = block_.size() - start;
  marks_ = left >= kWindow ? marksOf64(block_.data() + start)
                           : marksOneByOne(block_.data() + start, left);
}

std::size_t LineBreakFinder::nextBeyondWindow() {
  for (;;) {
    std::size_t following = windowStart_ + kWindow;
    if (following >= block_.size())
      return block_.size();
    markWindow(following);
    if (marks_ != 0)
      return following + static_cast<std::size_t>(std::countr_zero(marks_));
  }
}

}  // namespace platform
