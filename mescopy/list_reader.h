// Reading the lists mescopy acts on: the lines of a Title File and of a Data File, whole
// whatever their length, and the fields mescopy takes from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_lines.h"

namespace mescopy {

// The lines of one list file in text mode, a block at a time (the suite's one text-mode line
// reader: CR LF reads as LF, reading stops at a 0x1A byte).
using ListReader = platform::TextLineReader;

// What a header-list line gives: the byte offset at its start and the byte in its mark column.
struct TitleLine {
  std::uint64_t offset = 0;
  bool hasOffset = false;  // the line begins with digits (leading spaces passed over)
  int mark = -1;           // -1 when the line is too short to have the mark column
};

// The offset is the decimal number at the start of the line (leading spaces passed over);
// the mark column is column 8, the one after an eight-digit offset, or the column after the
// offset's last digit when a longer offset is written with more digits.
TitleLine parseTitleLine(std::string_view line);

// The mark of a thread-list line: its first byte (-1 for an empty line).
int threadListMark(std::string_view line);

// A Data File line: start offset, end offset, line index and level, as decimal numbers
// separated by blanks ("00000120 00000245 00002 001").
struct DataRecord {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t level = 0;
};

DataRecord parseDataLine(std::string_view line);

}  // namespace mescopy
