/*
 * Marks the CR and LF bytes of one window at a time and skips windows without any, for when next()
 * finds no mark ahead in the current one.
 */
#include "platform/line_breaks.h"

#include "platform/byte_masks.h"

namespace platform {

void LineBreakFinder::markWindow(std::size_t start) {
  windowStart_ = start;
  std::size_t left = block_.size() - start;
  // A tail under 64 bytes is marked by its own length, keeping inside the block.
  marks_ = left >= kWindow ? eitherMask64(block_.data() + start, '\r', '\n')
                           : eitherMaskOf(block_.data() + start, left, '\r', '\n');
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
