// The selection of a header list read straight from its file, for the program: the same table
// and list end as buildSelection gives over the list's text-mode lines, with the offset read
// only where it is used (a marked line, the line after it, the last line that has one).
//
// Most lines of a header list begin with an offset of up to eight digits and have something
// else in column 8, the mark column (or nine digits and the mark in column 9): their mark is
// that byte, taken without reading the line any further. The line ends are found a block at a time.
// A line end's CR is left in place for these lines, since neither CR nor LF is a mark; every other
// line is made the text-mode line (CR LF read as LF) and read by parseTitleLine. Reading stops at a
// 0x1A byte.
#pragma once

#include <cstddef>
#include <vector>

#include "mescopy/selection.h"
#include "platform/file.h"

namespace mescopy {

struct HeaderListScan {
  std::vector<SelectionEntry> table;  // as buildSelection gives for selection N
  ListEnd listEnd;
  bool failed = false;  // a read of the list failed
  int systemError = 0;  // the system's reason for it
};

// Reads the list in blocks of `capacity` bytes (a longer line makes the buffer grow).
HeaderListScan scanHeaderList(platform::File& file, char mark, std::size_t capacity = 256 << 10);

}  // namespace mescopy
