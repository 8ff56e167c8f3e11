/*
 * Overwrites the mark byte of one list line in place, keeping the file and the in-memory index in
 * step, and answers questions about indexed entries from their levels and marks.
 */
#include "mesview/mark_edit.h"

#include <span>

namespace mesview {

MarkError writeMark(platform::File& list, ListEntry& entry, char mark) {
  if (entry.markColumn >= entry.lineLength)
    return MarkError::noColumn;
  auto at = static_cast<std::int64_t>(entry.lineOffset + entry.markColumn);
  unsigned char present = 0;
  if (list.seek(at, platform::SeekFrom::Start) != at ||
      list.read(std::span<unsigned char>(&present, 1)) != 1)
    return MarkError::cannotWrite;
  if (static_cast<char>(present) != entry.mark)
    return MarkError::changed;
  auto byte = static_cast<unsigned char>(mark);
  // The read moved the position one byte on, so the write has to seek back.
  if (list.seek(at, platform::SeekFrom::Start) != at ||
      !list.writeAll(std::span<const unsigned char>(&byte, 1)))
    return MarkError::cannotWrite;
  entry.mark = mark;
  return MarkError::none;
}

std::size_t subtreeEnd(const std::vector<ListEntry>& entries, std::size_t at) {
  // Levels 0 1 2 1 0 with at 1 give 3: the entry at 3 has the same level and stops the walk.
  std::size_t end = at + 1;
  while (end < entries.size() && entries[end].level > entries[at].level) ++end;
  return end;
}

std::size_t countMarks(const std::vector<ListEntry>& entries, char mark) {
  std::size_t count = 0;
  for (const ListEntry& entry : entries) count += entry.mark == mark ? 1 : 0;
  return count;
}

}  // namespace mesview
