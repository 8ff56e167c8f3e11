// Type p: scrambling a file with a pseudo-random keystream, and unscrambling it again.
//
// This is NOT encryption. The keystream is the example rand of the C standard:
//     next = next * 1103515245 + 12345   (32-bit unsigned, wrapping)
//     value = (next / 65536) % 32768     (a 15-bit value)
// seeded by -U (next = the seed as a 32-bit unsigned value; 1 when never seeded). Each byte
// of the input is combined by exclusive or with the low eight bits of the next value. The
// same seed gives the same keystream in every call of every build, so scrambling a
// scrambled file with the seed it was scrambled with gives back the original bytes.
#pragma once

#include <cstdint>

#include "platform/file.h"
#include "tabulo32/call_settings.h"
#include "tabulo32/text_output.h"

namespace tabulo32 {

// The next 15-bit value of the generator.
std::uint16_t nextGeneratorValue(ScrambleGenerator& generator);
// The next key byte: the low eight bits of the next value.
unsigned char nextKeyByte(ScrambleGenerator& generator);

// Writes the input (nullptr: no input, an empty output) combined with the keystream into
// output, byte for byte (no line-end translation). False when the input cannot be read; a
// failed write shows in output.
bool scrambleFile(platform::File* input, TextOutput& output, ScrambleGenerator& generator);

}  // namespace tabulo32
