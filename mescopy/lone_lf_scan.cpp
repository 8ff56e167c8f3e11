// The search for lone LFs, with an SSE2 step on x86-64 (and wherever SSE2 is enabled).
#include "mescopy/lone_lf_scan.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mescopy {

namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';

bool isLoneLfAt(std::span<const unsigned char> bytes, std::size_t at, bool crBefore) {
  bool afterCr = at > 0 ? bytes[at - 1] == kCr : crBefore;
  return bytes[at] == kLf && !afterCr;
}

#if defined(__SSE2__)

constexpr std::size_t kStep = 16;

// A bit for each of the 16 bytes at `at` that is a LF whose byte before (at - 1 on, so `at`
// must be 1 or more) is not a CR.
unsigned loneLfMask(const unsigned char* bytes, std::size_t at) {
  __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
  __m128i lf = _mm_cmpeq_epi8(here, _mm_set1_epi8(static_cast<char>(kLf)));
  __m128i cr = _mm_cmpeq_epi8(before, _mm_set1_epi8(static_cast<char>(kCr)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(cr, lf)));
}

// Four steps at once: zero when none of the 64 bytes at `at` is a lone LF.
unsigned loneLfAny64(const unsigned char* bytes, std::size_t at) {
  return loneLfMask(bytes, at) | loneLfMask(bytes, at + kStep) | loneLfMask(bytes, at + 2 * kStep) |
         loneLfMask(bytes, at + 3 * kStep);
}

#endif

}  // namespace

std::size_t findLoneLfBytewise(std::span<const unsigned char> bytes, std::size_t from,
                               bool crBefore) {
  for (std::size_t at = from; at < bytes.size(); ++at) {
    if (isLoneLfAt(bytes, at, crBefore))
      return at;
  }
  return bytes.size();
}

std::size_t findLoneLf(std::span<const unsigned char> bytes, std::size_t from, bool crBefore) {
  if (from >= bytes.size())
    return bytes.size();
#if defined(__SSE2__)
  // The first byte's neighbour before it may lie outside the span: it is tested alone.
  if (from == 0) {
    if (isLoneLfAt(bytes, 0, crBefore))
      return 0;
    from = 1;
  }
  const unsigned char* data = bytes.data();
  std::size_t at = from;
  for (; bytes.size() - at >= 4 * kStep; at += 4 * kStep) {
    if (loneLfAny64(data, at) != 0)
      break;
  }
  for (; bytes.size() - at >= kStep; at += kStep) {
    if (unsigned mask = loneLfMask(data, at); mask != 0)
      return at + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return findLoneLfBytewise(bytes, at, crBefore);
#else
  return findLoneLfBytewise(bytes, from, crBefore);
#endif
}

}  // namespace mescopy
