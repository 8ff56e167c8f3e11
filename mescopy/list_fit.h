// Whether the lists still describe the MES File as it is now. A list made for an older
// version of the file (the file was aged since, or this very list already took its messages
// out of it) would cut messages at the wrong places, so it is refused before anything is
// written.
//
// Every offset the run will use must begin a line of the file and lie inside it, and so must
// the offset where the list says the file ended. A file that is shorter than the list says
// never fits; a list that ended before the file does (it stopped at a count, or a capture has
// added messages since) fits when its end begins a line. One byte is read for each offset.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mescopy/selection.h"
#include "platform/file.h"

namespace mescopy {

enum class Fit { fits, doesNotFit, unreadable };

// The byte at an offset of the MES File, or -1 when it cannot be read.
using ByteAt = std::function<int(std::uint64_t offset)>;

// The offsets a copy of the table relies on: the start and end of each entry that selects
// bytes (its end lies beyond its start), and the list's end; ascending, each once. Empty when
// no entry selects bytes, since the output then does not depend on the list's offsets.
std::vector<std::uint64_t> offsetsInUse(std::span<const SelectionEntry> table,
                                        const ListEnd& listEnd);

// An offset fits a file of `size` bytes when it begins a line: 0, the size itself (the end of
// the last line), or an offset below the size whose byte before is a LF. The first offset
// that does not fit ends the check.
Fit checkOffsets(std::span<const std::uint64_t> offsets, std::uint64_t size, const ByteAt& byteAt);

// Both steps: whether the table and the list's end fit the file.
Fit checkListFits(std::span<const SelectionEntry> table, const ListEnd& listEnd, std::uint64_t size,
                  const ByteAt& byteAt);

// ByteAt over an open file: a seek and a read of one byte. The file's position is left
// anywhere; the copier seeks before it reads. A byte that cannot be read leaves the system's
// reason in *systemError (0 when the file ends before the offset).
ByteAt bytesOf(platform::File& file, int* systemError = nullptr);

}  // namespace mescopy
