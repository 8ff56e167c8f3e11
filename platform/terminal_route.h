// Inside the platform layer: whether a write to descriptor 1 or 2 goes through the terminal
// conversion of terminal_text.h, and the write that does it.
#pragma once

#include <cstddef>
#include <span>

namespace platform::terminal_route {

// Set only by speakToTerminal() or followProgramTerminal(); index 1 and 2 are used.
extern bool routed[3];

inline bool routesDescriptor(int descriptor) {
  return (descriptor == 1 || descriptor == 2) && routed[descriptor];
}

// Writes bytes to descriptor 1 or 2 through the conversion; false when the write failed.
bool writeConverted(int descriptor, std::span<const unsigned char> bytes);
// Writes a file name to descriptor 1 or 2 unconverted (file names are in the locale's
// character set already), keeping the line state of the conversion; false when it failed.
bool writeVerbatim(int descriptor, std::span<const unsigned char> bytes);

}  // namespace platform::terminal_route
