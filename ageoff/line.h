// The current line: the one buffer every reading and copying procedure of the ager shares.
//
// A line holds at most 2049 bytes of the log, its CR and LF included; a longer line arrives
// in 2049-byte pieces, each a line of its own. The bytes are kept exactly as the log has
// them (a NUL byte is an ordinary byte and does not end the line).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace ageoff {

inline constexpr std::size_t kLinePieceBytes = 2049;

struct Line {
  // Room for a whole piece and a terminating zero, as the buffer of the log format holds it.
  std::array<unsigned char, kLinePieceBytes + 1> bytes;
  std::size_t length = 0;

  std::span<const unsigned char> view() const { return {bytes.data(), length}; }
  bool empty() const { return length == 0; }
  void clear() { length = 0; }
  void assign(std::span<const unsigned char> from);
  void assign(std::string_view from);
};

inline void Line::assign(std::span<const unsigned char> from) {
  length = from.size() < kLinePieceBytes ? from.size() : kLinePieceBytes;
  if (length > 0)
    std::memcpy(bytes.data(), from.data(), length);
  bytes[length] = 0;
}

inline void Line::assign(std::string_view from) {
  assign(std::span(reinterpret_cast<const unsigned char*>(from.data()), from.size()));
}

}  // namespace ageoff
