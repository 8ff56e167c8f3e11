#include "tabulo32/block_marks.h"

#include "platform/byte_masks.h"

namespace tabulo32 {

void markBlock(BlockMarks& marks, std::span<const unsigned char> block) {
  std::size_t whole = block.size() / kMarkBits;
  for (std::size_t word = 0; word < whole; ++word)
    marks[word] = platform::eitherMask64(block.data() + word * kMarkBits, '\r', '\n');
  // The last word only as far as the block goes: no mark beyond its fill.
  marks[whole] = platform::eitherMaskOf(block.data() + whole * kMarkBits, block.size() % kMarkBits,
                                        '\r', '\n');
}

}  // namespace tabulo32
