// Walking the whole lines of a block of the log, as the passes pass over body text.
//
// Most lines of a log are body text that a pass writes or skips without a second look; a pass
// only looks closer at lines that begin with certain bytes (a header begins with a digit, a
// prompt with "H"). The walk marks the LF bytes of 64 bytes at once (16 bytes a compare where
// the processor has SSE2) and steps from line to line along the marks, so that passing over a
// line costs a look at its first byte.
//
// A line of the walk is a line as the reader delivers it: up to and including its LF, at most
// 2049 bytes (kLinePieceBytes). The walk stops at a line that does not end inside the block or
// is longer than that (it is delivered in pieces): the reader reads those itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ageoff/line.h"
#include "platform/byte_masks.h"

namespace ageoff {

inline constexpr std::size_t kWalkChunkBytes = 64;

// The LF bytes of up to 64 bytes from bytes: bit i for an LF at byte i; bytes from count on
// are not looked at.
inline std::uint64_t lineFeedsOneByOne(const unsigned char* bytes, std::size_t count) {
  return platform::equalMaskOf(bytes, count, '\n');
}

// The LF bytes of 64 bytes, as lineFeedsOneByOne marks them.
inline std::uint64_t lineFeedsOf64(const unsigned char* bytes) {
  return platform::equalMask64(bytes, '\n');
}

// The LF bytes of the 64 bytes of block from chunk on (fewer at the block's end).
inline std::uint64_t lineFeedsAt(std::span<const unsigned char> block, std::size_t chunk) {
  std::size_t left = block.size() - chunk;
  return left >= kWalkChunkBytes ? lineFeedsOf64(block.data() + chunk)
                                 : lineFeedsOneByOne(block.data() + chunk, left);
}

struct LineWalk {
  std::span<const unsigned char> block;
  std::size_t lineStart = 0;    // the line the walk stands at
  std::size_t chunk = 0;        // the 64 bytes whose LF bytes lineFeeds marks
  std::uint64_t lineFeeds = 0;  // those LF bytes at or after lineStart
};

// A walk of block standing at the line that begins at from.
inline LineWalk walkFrom(std::span<const unsigned char> block, std::size_t from) {
  LineWalk walk;
  walk.block = block;
  walk.lineStart = from;
  walk.chunk = from - from % kWalkChunkBytes;
  if (walk.chunk < block.size())
    walk.lineFeeds = lineFeedsAt(block, walk.chunk) >> (from - walk.chunk) << (from - walk.chunk);
  return walk;
}

// The end (one past its LF) of the line the walk stands at, when it ends inside the block and
// is at most a piece long; 0 when it does not. The walk itself is not moved: the caller steps
// to the next line with walk.lineStart = end, or leaves the walk where it is.
inline std::size_t walkLineEnd(LineWalk& walk) {
  while (walk.lineFeeds == 0) {
    walk.chunk += kWalkChunkBytes;
    if (walk.chunk >= walk.block.size() || walk.chunk - walk.lineStart >= kLinePieceBytes)
      return 0;
    walk.lineFeeds = lineFeedsAt(walk.block, walk.chunk);
  }
  std::size_t lineFeed = walk.chunk + static_cast<std::size_t>(std::countr_zero(walk.lineFeeds));
  if (lineFeed - walk.lineStart >= kLinePieceBytes)
    return 0;
  walk.lineFeeds &= walk.lineFeeds - 1;
  return lineFeed + 1;
}

}  // namespace ageoff
