// The output of the jobs: put writes text as the runtime's text mode does (every LF goes out
// as CR LF, all else as it is), putRaw writes bytes as they are (type p's scrambled bytes, or
// text whose LFs the caller has turned into CR LF already). Failures are sticky and show at
// flush, with the system's reason.
//
// Bytes gather in one fixed chunk that goes to the file whole, so a list line costs a copy
// into the chunk and nothing more (or is built there in place, with room and commit); put
// scans for LF with memchr.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace tabulo32 {

// 256 KiB: a list of a large log goes out in a quarter of the writes 64 KiB took, which
// measured faster; the chunk's size changes no byte that is written.
inline constexpr std::size_t kOutputChunk = 1 << 18;

struct TextOutput {
  explicit TextOutput(platform::File& file) : file(file), chunk(kOutputChunk) {}
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  platform::File& file;
  std::vector<unsigned char> chunk;
  std::size_t used = 0;
  bool failed = false;
  int systemError = 0;  // errno of the failed write

  // Bytes as they are, no LF translation.
  void putRaw(std::span<const unsigned char> bytes) {
    if (bytes.size() > chunk.size() - used)
      passChunk();
    if (bytes.size() >= chunk.size()) {
      writeThrough(bytes);
      return;
    }
    std::memcpy(chunk.data() + used, bytes.data(), bytes.size());
    used += bytes.size();
  }
  void putRaw(std::string_view text) {
    putRaw(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  }

  void put(std::span<const unsigned char> bytes) {
    static constexpr unsigned char kCrLf[] = {'\r', '\n'};
    while (!bytes.empty()) {
      const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
      if (lf == nullptr) {
        putRaw(bytes);
        return;
      }
      std::size_t before =
          static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes.data());
      putRaw(bytes.first(before));
      putRaw(kCrLf);
      bytes = bytes.subspan(before + 1);
    }
  }
  void put(std::string_view text) {
    put(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  }

  // Room for count bytes (at most the chunk's size) at the end of the chunk, which is passed
  // on first when it has less: a caller builds bytes there and keeps them with commit.
  unsigned char* room(std::size_t count) {
    if (count > chunk.size() - used)
      passChunk();
    return chunk.data() + used;
  }
  void commit(std::size_t count) { used += count; }

  // Writes out the chunk; false when this or any earlier write failed.
  bool flush() {
    passChunk();
    return !failed;
  }

  void passChunk() {
    writeThrough(std::span(chunk.data(), used));
    used = 0;
  }
  void writeThrough(std::span<const unsigned char> bytes) {
    if (!failed && !bytes.empty() && !file.writeAll(bytes)) {
      failed = true;
      systemError = errno;
    }
  }
};

}  // namespace tabulo32
