// The text-mode output of the jobs: every LF goes out as CR LF, as the runtime's text mode
// writes it; all else as it is. Failures are sticky and show at flush.
#pragma once

#include <cstring>
#include <span>
#include <string_view>

#include "platform/buffered_io.h"
#include "platform/file.h"

namespace tabulo32 {

struct TextOutput {
  explicit TextOutput(platform::File& file) : out(file, 1 << 16) {}
  platform::BufferedWriter out;

  void put(std::span<const unsigned char> bytes) {
    static constexpr unsigned char kCrLf[] = {'\r', '\n'};
    while (!bytes.empty()) {
      const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
      if (lf == nullptr) {
        out.put(bytes);
        return;
      }
      std::size_t before =
          static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes.data());
      out.put(bytes.first(before));
      out.put(kCrLf);
      bytes = bytes.subspan(before + 1);
    }
  }
  void put(std::string_view text) {
    put(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  }
  bool flush() { return out.flush(); }
};

}  // namespace tabulo32
