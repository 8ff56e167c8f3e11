// Marks typed into a list as a user would type them in an editor: one byte overwritten in
// the line's mark column (column 8 of a header list, just after its offset; column 0 of a
// thread list), nothing inserted, nothing else of the file changed.
//
// Only the lists the browser made itself, in its cache, are marked this way.
#pragma once

#include <cstddef>
#include <vector>

#include "mesview/list_index.h"
#include "platform/file.h"

namespace mesview {

enum class MarkError {
  none,
  noColumn,     // the line ends before its mark column
  changed,      // the byte in the file is not the mark the index holds: the list changed
  cannotWrite,  // a seek, read or write failed
};

// Overwrites the mark column of entry's line in list (open for reading and writing) with
// mark, and records it in entry.
MarkError writeMark(platform::File& list, ListEntry& entry, char mark);

// One past the last entry of the reply subtree under entries[at] (the entries after it with a
// deeper level); at + 1 for a message without replies.
std::size_t subtreeEnd(const std::vector<ListEntry>& entries, std::size_t at);

// How many entries carry mark.
std::size_t countMarks(const std::vector<ListEntry>& entries, char mark);

}  // namespace mesview
