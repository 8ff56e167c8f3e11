// The keystream of type p and the byte-by-byte scrambling of a file.
#include "tabulo32/scrambler.h"

#include <array>
#include <span>

#include "platform/buffered_io.h"
#include "tabulo32/line_reader.h"
#include "tabulo32/messages.h"

namespace tabulo32 {

std::uint16_t nextGeneratorValue(ScrambleGenerator& generator) {
  generator.next = generator.next * 1103515245u + 12345u;
  return static_cast<std::uint16_t>((generator.next / 65536u) % 32768u);
}

unsigned char nextKeyByte(ScrambleGenerator& generator) {
  return static_cast<unsigned char>(nextGeneratorValue(generator) & 0xFFu);
}

namespace {

// Streams the input through the keystream into out; false when the input cannot be read.
bool scrambleBlocks(platform::File& input, platform::BufferedWriter& out,
                    ScrambleGenerator& generator) {
  if (input.seek(0, platform::SeekFrom::Start) < 0)
    return false;
  std::array<unsigned char, kBlockSize> block;
  for (;;) {
    std::int64_t got = input.read(block);
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    std::span<unsigned char> bytes(block.data(), static_cast<std::size_t>(got));
    for (unsigned char& byte : bytes) byte ^= nextKeyByte(generator);
    if (!out.put(bytes))
      return true;  // the writer's failure is reported by its flush
  }
}

}  // namespace

int scrambleFile(platform::File* input, const std::string& inputPath, platform::File& output,
                 const std::string& outputPath, ScrambleGenerator& generator) {
  // The output was created in text mode; its bytes must go out as they are.
  output.close();
  if (!output.open(outputPath, platform::OpenMode::CreateTruncate)) {
    reportMessage(Message::cannotOpenFile, outputPath);
    return 1;
  }
  platform::BufferedWriter out(output);
  bool inputRead = input == nullptr || scrambleBlocks(*input, out, generator);
  bool written = out.flush();
  written = output.close() && written;
  if (!inputRead) {
    reportMessage(Message::cannotOpenFile, inputPath);
    return 1;
  }
  if (!written) {
    reportMessage(Message::cannotOpenFile, outputPath);
    return 1;
  }
  return 0;
}

}  // namespace tabulo32
