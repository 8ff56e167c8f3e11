// The selection table: the byte ranges of the marked messages, found in a header list
// (selection N) or in a thread list with its data file (selections T and C).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mescopy/command_line.h"

namespace mescopy {

struct SelectionEntry {
  std::uint64_t start = 0;  // offset of the message's first byte in the MES File
  std::uint64_t end = 0;    // offset just past the message
  bool operator==(const SelectionEntry&) const = default;
};

// Where the MES File ended when the list was made, as far as the list tells: the offset of a
// header list's last line that carries one (its closing line), or the greatest end offset of
// a data file (the end of the list's last message).
struct ListEnd {
  bool known = false;
  std::uint64_t offset = 0;
};

// The entries of selection N, built line by line: a line marked with `mark` begins an entry,
// and the line after it gives the entry's end. offsetOf() gives a line's offset; it is asked
// only for a marked line and the line after one.
struct HeaderListEntries {
  int mark = 0;
  bool waitingForEnd = false;
  std::uint64_t pendingStart = 0;
  std::vector<SelectionEntry> table;

  template <typename OffsetOf>
  void take(int lineMark, OffsetOf offsetOf) {
    if (waitingForEnd) {
      table.push_back({pendingStart, offsetOf()});
      waitingForEnd = false;
    }
    if (lineMark == mark) {
      pendingStart = offsetOf();
      waitingForEnd = true;
    }
  }
};

// Gives the next line of a list file; false when there is none.
using NextLine = std::function<bool(std::string& line)>;
// The same as a view, which holds until the next call (ListReader::nextView).
using NextLineView = std::function<bool(std::string_view& line)>;

// The table of a selection:
// - N: each header-list line marked with `mark` begins an entry that ends at the offset of the
//   line after it; a marked last line has no end and is dropped. The table keeps the order of
//   the list.
// - T: each thread-list line marked with `mark` takes its range from the data-file line of the
//   same number; the table is sorted by start offset.
// - C: as T, and a marked line takes with it the lines after it of a deeper level, its replies
//   and their replies, up to the next line of its own level or above.
// `listEnd`, when given, receives where the list says the file ended.
std::vector<SelectionEntry> buildSelection(Selection selection, const NextLine& title,
                                           const NextLine& data, char mark,
                                           ListEnd* listEnd = nullptr);
// The same over lines given as views (what the program reads with).
std::vector<SelectionEntry> buildSelectionFromViews(Selection selection, const NextLineView& title,
                                                    const NextLineView& data, char mark,
                                                    ListEnd* listEnd = nullptr);

}  // namespace mescopy
