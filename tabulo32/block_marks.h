// The line breaks (CR and LF bytes) of a read block, one bit a byte, marked in one pass when
// the block is read: a line end is then found by a look at the 64 marks from the line's start
// (more only for a longer line) instead of a search of its bytes. The pass over the whole block
// is a short loop without branches, which the processor runs faster than marking a window at a
// time as the lines ask for them.
//
// Only the bytes the block was marked with count: the word that holds its fill is marked only up
// to it, and a word after that may still hold the marks of a longer block read before. No
// answer goes past the limit of its search, which is at most the fill: such a mark lies beyond
// every mark of the block and beyond the limit, so it never shows.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tabulo32 {

inline constexpr std::size_t kMarkBits = 64;

// Bit b of word w: byte w * 64 + b of the block is a CR or a LF. One word more than the block
// needs, for the word after the last that a search reads with it.
using BlockMarks = std::vector<std::uint64_t>;

inline BlockMarks blockMarksFor(std::size_t blockSize) {
  return BlockMarks(blockSize / kMarkBits + 2);
}

// Marks the line breaks of block, which holds at most the size the marks were made for.
void markBlock(BlockMarks& marks, std::span<const unsigned char> block);

// The first marked position in [from, limit), or limit when there is none there. limit is at
// most the fill of the block marked last. The 64 positions from from on are looked at in one
// go, from two words, whatever from's place in its word: most lines end within them.
inline std::size_t firstMarked(const BlockMarks& marks, std::size_t from, std::size_t limit) {
  for (; from < limit; from += kMarkBits) {
    std::size_t word = from / kMarkBits;
    std::size_t shift = from % kMarkBits;
    // The next word shifted in by 64 - shift, in two steps so that no shift is by 64.
    std::uint64_t ahead = marks[word] >> shift | (marks[word + 1] << 1) << (kMarkBits - 1 - shift);
    if (ahead != 0) {
      std::size_t at = from + static_cast<std::size_t>(std::countr_zero(ahead));
      return at < limit ? at : limit;
    }
  }
  return limit;
}

// Whether a position in [from, limit) is marked.
inline bool anyMarked(const BlockMarks& marks, std::size_t from, std::size_t limit) {
  return firstMarked(marks, from, limit) != limit;
}

}  // namespace tabulo32
