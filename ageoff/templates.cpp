// Template matching over byte classes, and the header tests built on it.
#include "ageoff/templates.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ascii.h"

namespace ageoff {

namespace {

// A fixed template compiled for speed: for every byte value, the set of columns that accept
// it. The headers are tested on every line of every pass, so this is the hot path.
struct CompiledTemplate {
  std::size_t length = 0;
  std::array<std::uint64_t, 256> columnsAccepting{};
};

constexpr CompiledTemplate compileTemplate(std::string_view pattern) {
  CompiledTemplate compiled;
  compiled.length = pattern.size();
  for (std::size_t column = 0; column < pattern.size() && column < 64; ++column) {
    for (int byte = 0; byte < 256; ++byte) {
      if (templateAcceptsByte(pattern[column], static_cast<unsigned char>(byte)))
        compiled.columnsAccepting[static_cast<std::size_t>(byte)] |= std::uint64_t{1} << column;
    }
  }
  return compiled;
}

bool matchCompiled(std::span<const unsigned char> line, const CompiledTemplate& compiled) {
  if (line.size() < compiled.length)
    return false;
  for (std::size_t column = 0; column < compiled.length; ++column) {
    if (((compiled.columnsAccepting[line[column]] >> column) & 1) == 0)
      return false;
  }
  return true;
}

static_assert(kMHeaderDated.size() <= 64 && kMHeaderForwarded.size() <= 64);

#if !defined(__SSE2__)
constexpr CompiledTemplate kCompiledH = compileTemplate(kHHeader);
#endif
constexpr CompiledTemplate kCompiledMDated = compileTemplate(kMHeaderDated);
constexpr CompiledTemplate kCompiledMForwarded = compileTemplate(kMHeaderForwarded);
constexpr CompiledTemplate kCompiledMShort = compileTemplate(kMHeaderShort);
constexpr CompiledTemplate kCompiledMMonthDay = compileTemplate(kMHeaderMonthDay);

#if defined(__SSE2__)
// The H header tested 16 columns at a time: every column of it wants a digit ("C"), a capital
// ("E") or one byte of its own, so a column is satisfied when its byte is of the wanted class
// or equals the wanted byte. Three loads cover columns 0-15, 16-31 and 21-36.
struct HeaderChunk {
  std::array<unsigned char, 16> wantDigit{};
  std::array<unsigned char, 16> wantCapital{};
  std::array<unsigned char, 16> wantByte{};
  std::array<unsigned char, 16> byteWanted{};
};

constexpr HeaderChunk makeHeaderChunk(std::string_view pattern, std::size_t first) {
  HeaderChunk chunk;
  for (std::size_t i = 0; i < 16; ++i) {
    char wanted = pattern[first + i];
    if (wanted == 'C')
      chunk.wantDigit[i] = 0xff;
    else if (wanted == 'E')
      chunk.wantCapital[i] = 0xff;
    else
      chunk.wantByte[i] = 0xff;
    chunk.byteWanted[i] = static_cast<unsigned char>(wanted);
  }
  return chunk;
}

constexpr std::size_t kHChunkStarts[3] = {0, 16, kHHeader.size() - 16};
constexpr HeaderChunk kHChunks[3] = {makeHeaderChunk(kHHeader, kHChunkStarts[0]),
                                     makeHeaderChunk(kHHeader, kHChunkStarts[1]),
                                     makeHeaderChunk(kHHeader, kHChunkStarts[2])};

// Only "C", "E" and bytes of their own: the chunks above test exactly the template.
constexpr bool onlyDigitsCapitalsAndBytes(std::string_view pattern) {
  for (char wanted : pattern) {
    if (wanted >= 'A' && wanted <= 'P' && wanted != 'C' && wanted != 'E')
      return false;
  }
  return true;
}
static_assert(onlyDigitsCapitalsAndBytes(kHHeader) && kHHeader.size() >= 32);

__m128i loadChunk(const std::array<unsigned char, 16>& bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

// Bytes within [low, low + count) as 0xff: the unsigned range test made signed.
__m128i inRange(__m128i bytes, char low, char count) {
  __m128i shifted = _mm_xor_si128(_mm_sub_epi8(bytes, _mm_set1_epi8(low)),
                                  _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(count ^ 0x80)));
}

bool chunkMatches(const unsigned char* line, const HeaderChunk& chunk) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  __m128i digits = _mm_and_si128(inRange(bytes, '0', 10), loadChunk(chunk.wantDigit));
  __m128i capitals = _mm_and_si128(inRange(bytes, 'A', 26), loadChunk(chunk.wantCapital));
  __m128i own =
      _mm_and_si128(_mm_cmpeq_epi8(bytes, loadChunk(chunk.byteWanted)), loadChunk(chunk.wantByte));
  __m128i satisfied = _mm_or_si128(_mm_or_si128(digits, capitals), own);
  return _mm_movemask_epi8(satisfied) == 0xffff;
}

bool matchesHTemplate(std::span<const unsigned char> line) {
  return chunkMatches(line.data() + kHChunkStarts[0], kHChunks[0]) &&
         chunkMatches(line.data() + kHChunkStarts[1], kHChunks[1]) &&
         chunkMatches(line.data() + kHChunkStarts[2], kHChunks[2]);
}
#else
bool matchesHTemplate(std::span<const unsigned char> line) {
  return matchCompiled(line, kCompiledH);
}
#endif

}  // namespace

bool matchesHHeaderColumns(std::span<const unsigned char> line) {
  return line.size() >= kHHeader.size() && matchesHTemplate(line);
}

MHeader classifyMHeaderColumns(std::span<const unsigned char> line) {
  if (matchCompiled(line, kCompiledMDated) || matchCompiled(line, kCompiledMForwarded))
    return MHeader::dated;
  if (matchCompiled(line, kCompiledMShort) || matchCompiled(line, kCompiledMMonthDay))
    return MHeader::undated;
  return MHeader::none;
}

}  // namespace ageoff
