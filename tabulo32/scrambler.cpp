// The keystream of type p and the byte-by-byte scrambling of a file.
#include "tabulo32/scrambler.h"

#include <array>
#include <span>

#include "tabulo32/line_reader.h"

namespace tabulo32 {

namespace {

constexpr std::size_t kScrambleBlock = 32768;

}  // namespace

std::uint16_t nextGeneratorValue(ScrambleGenerator& generator) {
  generator.next = generator.next * 1103515245u + 12345u;
  return static_cast<std::uint16_t>((generator.next / 65536u) % 32768u);
}

unsigned char nextKeyByte(ScrambleGenerator& generator) {
  return static_cast<unsigned char>(nextGeneratorValue(generator) & 0xFFu);
}

bool scrambleFile(platform::File* input, TextOutput& output, ScrambleGenerator& generator) {
  if (input == nullptr)
    return true;
  if (input->seek(0, platform::SeekFrom::Start) < 0)
    return false;
  // Bytes are scrambled one by one, so the size of a read does not show in the output.
  std::array<unsigned char, kScrambleBlock> block;
  // A failed write ends the pass: nothing more of the output would be kept.
  while (!output.failed) {
    std::int64_t got = input->read(block);
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    std::span<unsigned char> bytes(block.data(), static_cast<std::size_t>(got));
    for (unsigned char& byte : bytes) byte ^= nextKeyByte(generator);
    output.putRaw(bytes);
  }
  return true;
}

}  // namespace tabulo32
