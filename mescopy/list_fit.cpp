// Checking a list's offsets against the MES File.
#include "mescopy/list_fit.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace mescopy {

namespace {

constexpr int kLineFeed = '\n';

// An entry whose end is at or before its start selects nothing, so its offsets go unchecked.
bool selectsBytes(const SelectionEntry& entry) {
  return entry.end > entry.start;
}

// An offset fits at the file's start, at its end or right after a LF. With size 10, offset 11
// fails and 10 passes, both without a read; 4 needs a LF at byte 3.
Fit checkOffset(std::uint64_t offset, std::uint64_t size, const ByteAt& byteAt) {
  if (offset > size)
    return Fit::doesNotFit;
  if (offset == 0 || offset == size)
    return Fit::fits;
  int before = byteAt(offset - 1);
  if (before < 0)
    return Fit::unreadable;
  return before == kLineFeed ? Fit::fits : Fit::doesNotFit;
}

}  // namespace

std::vector<std::uint64_t> offsetsInUse(std::span<const SelectionEntry> table,
                                        const ListEnd& listEnd) {
  std::vector<std::uint64_t> offsets;
  for (const SelectionEntry& entry : table) {
    if (!selectsBytes(entry))
      continue;
    offsets.push_back(entry.start);
    offsets.push_back(entry.end);
  }
  // When no entry selects bytes, the list end is left out too, so checkListFits passes without
  // reading.
  if (offsets.empty())
    return offsets;
  if (listEnd.known)
    offsets.push_back(listEnd.offset);
  // Sorting puts equal offsets side by side for unique: ranges 0-50 and 50-90 with list end 90
  // leave 0, 50, 90.
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}

Fit checkOffsets(std::span<const std::uint64_t> offsets, std::uint64_t size, const ByteAt& byteAt) {
  for (std::uint64_t offset : offsets) {
    Fit fit = checkOffset(offset, size, byteAt);
    if (fit != Fit::fits)
      return fit;
  }
  return Fit::fits;
}

Fit checkListFits(std::span<const SelectionEntry> table, const ListEnd& listEnd, std::uint64_t size,
                  const ByteAt& byteAt) {
  std::vector<std::uint64_t> offsets = offsetsInUse(table, listEnd);
  return checkOffsets(offsets, size, byteAt);
}

// The returned function keeps a reference to the file and the pointer, so both must outlive it;
// its calls move the file position.
ByteAt bytesOf(platform::File& file, int* systemError) {
  return [&file, systemError](std::uint64_t offset) {
    int reason = 0;  // 0: the file ends before the offset
    int got = -1;
    unsigned char byte = 0;
    // A larger offset would turn negative in the cast to the signed type that seek is given.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      reason = EINVAL;
    else if (file.seek(static_cast<std::int64_t>(offset), platform::SeekFrom::Start) < 0)
      reason = errno;
    else if (std::int64_t read = file.read(std::span<unsigned char>(&byte, 1)); read == 1)
      got = byte;
    else if (read < 0)
      reason = errno;
    if (got < 0 && systemError != nullptr)
      *systemError = reason;
    return got;
  };
}

}  // namespace mescopy
