// A read-only window of an open file mapped into memory, so that a reader takes the bytes
// where the system's cache holds them instead of having each block copied out by a read.
//
// A mapping is only ever a faster way to read: map() refuses whatever it cannot show (a file
// that is not mapped on this system, an offset out of line, no free slot), and the caller then
// reads the same bytes with File::read. The bytes are those of the file while it is mapped; a
// program that cuts the file short while it is mapped must not crash the reader, so a touch
// past the new end reads zeros, and intact() tells the reader that what it took from the
// window is not the file's. A reader checks intact() before it trusts a window it is done
// with, the way it checks the count of a read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file.h"

namespace platform {

// Offsets given to map() are multiples of this (the mapping granularity of every system the
// tools run on).
inline constexpr std::int64_t kMapAlignment = 65536;

class MappedWindow {
 public:
  MappedWindow() = default;
  ~MappedWindow() { unmap(); }
  MappedWindow(MappedWindow&& other) noexcept;
  MappedWindow& operator=(MappedWindow&& other) noexcept;
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // Shows length bytes of file from offset (a multiple of kMapAlignment), which the file must
  // hold now; the window mapped before is let go first. False, with nothing mapped, when the
  // bytes cannot be mapped: read them instead.
  bool map(const File& file, std::int64_t offset, std::size_t length);
  void unmap();

  bool isMapped() const { return slot_ >= 0; }
  std::span<const unsigned char> bytes() const { return {start_, length_}; }
  std::int64_t offset() const { return offset_; }

  // True when every byte of the window is still the file's: the file was not cut short below
  // the window's end while it was mapped. (Also true when nothing is mapped.)
  bool intact(const File& file) const;

 private:
  const unsigned char* start_ = nullptr;
  std::size_t length_ = 0;
  std::int64_t offset_ = 0;
  int slot_ = -1;  // the window's entry in the table of live mappings, -1 when none
};

}  // namespace platform
