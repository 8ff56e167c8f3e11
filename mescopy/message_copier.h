// Copying messages out of the MES File line by line, as the DOS text mode reads and writes
// them, with positions that count the bytes the file holds.
//
// The copier works on whole blocks instead of single lines: a line begun before a range's
// end is copied whole, which is the same as copying every byte up to the range's last byte
// and then up to the next line end. Reading ends at a 0x1A byte; a seek reads on past it.
// On output a LF that is not preceded by CR becomes CR LF (text mode reads it as a line
// end and writes every line end as CR LF); every other byte is copied as it is.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mescopy/selection.h"
#include "platform/buffered_io.h"
#include "platform/file.h"

namespace mescopy {

// The buffer's size: small enough that a block read is still in the CPU's cache when the
// copier looks at it and writes it (measured faster than 1 MiB blocks, and as fast as mapping
// the file in windows of 4 MiB, with less CPU time and memory).
inline constexpr std::size_t kMesBlockBytes = 256 << 10;

struct MesReader {
  explicit MesReader(platform::File& input, std::size_t capacity = kMesBlockBytes);

  platform::File& file;
  std::vector<unsigned char> buffer;
  std::uint64_t blockStart = 0;  // file offset of buffer[0]
  std::size_t blockLength = 0;   // bytes read into the buffer
  std::size_t fill = 0;          // bytes of the buffer before a 0x1A byte
  std::size_t position = 0;
  std::size_t nextRead = 0;  // how much the next read takes (less than the buffer after a seek)
  bool atEnd = false;        // the end of the file, or a 0x1A byte
  bool failed = false;       // a read or seek failed
  bool lastWasCr = false;    // the byte before `position` was a CR of this reading
  int readError = 0;         // the system's reason for the failed read or seek
  // The size the file had when the run checked its list against it: a file that ends before
  // it was cut short by another program while it was read, and the copy would silently lose
  // what was cut off. Reading then fails (with readError 0). 0 expects nothing.
  std::uint64_t expectedSize = 0;
};

// Moves the reader to an offset from the start of the file; an offset inside the block in
// hand is reached without reading it again.
bool seekTo(MesReader& reader, std::uint64_t offset);

// Copies the lines that begin within the next `limit` bytes of the file, each whole.
// Returns the bytes consumed, which is `limit` or more unless the file ended first.
std::uint64_t copyLines(MesReader& reader, platform::BufferedWriter& out, std::uint64_t limit);

// Action C: each entry's lines in table order.
void copyEntries(MesReader& reader, platform::BufferedWriter& out,
                 std::span<const SelectionEntry> table);

// Action D: the whole file without the entries' ranges. The ranges are taken in order of
// their start offsets and never send the reading position backwards, so the output is the
// file less the bytes of every range, each kept byte once.
void copyAllBut(MesReader& reader, platform::BufferedWriter& out,
                std::vector<SelectionEntry> table);

}  // namespace mescopy
