// Finding the CR and LF bytes of a block of text quickly: the line scanners of the tools call
// next() once per line, and a line is often only a few dozen bytes long, so instead of testing
// byte by byte the finder marks every CR and LF of a 64-byte window at once (16 bytes a compare
// where the processor has SSE2) and then walks the marks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class LineBreakFinder {
 public:
  LineBreakFinder() = default;
  explicit LineBreakFinder(std::span<const unsigned char> block) : block_(block) {}

  // Starts over on another block (the marks of the old one are forgotten).
  void reset(std::span<const unsigned char> block) {
    block_ = block;
    windowStart_ = kNoWindow;
  }

  // The position of the first CR or LF at or after from, or the block's size when there is
  // none. Inline for the common case, a break within the window already marked: the tools
  // call it once per line.
  std::size_t next(std::size_t from) {
    if (from < windowStart_ || from - windowStart_ >= kWindow) {
      if (from >= block_.size())
        return block_.size();
      markWindow(from);
    }
    std::uint64_t ahead = marks_ >> (from - windowStart_);
    if (ahead != 0)
      return from + static_cast<std::size_t>(std::countr_zero(ahead));
    return nextBeyondWindow();
  }

 private:
  static constexpr std::size_t kWindow = 64;
  static constexpr std::size_t kNoWindow = static_cast<std::size_t>(-1);

  // Marks the CR and LF bytes of the window that begins at start.
  void markWindow(std::size_t start);
  // The first break after the marked window, marking the windows that follow.
  std::size_t nextBeyondWindow();

  std::span<const unsigned char> block_;
  std::size_t windowStart_ = kNoWindow;
  std::uint64_t marks_ = 0;  // bit i: byte windowStart_ + i is a CR or an LF
};

}  // namespace platform
