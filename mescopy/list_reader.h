// Reading the lists mescopy acts on: the lines of a Title File and of a Data File, whole
// whatever their length, and the fields mescopy takes from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace mescopy {

// The lines of one list file in text mode: CR LF reads as LF (a CR elsewhere stays), and
// reading stops at a 0x1A byte. Lines are found a block at a time, whatever their length: a
// line that lies inside the block in hand is given as a view of the block itself (its CR LF
// made LF in place), one that crosses blocks is joined in a string of the reader's own.
class ListReader {
 public:
  explicit ListReader(platform::File& input, std::size_t capacity = 1 << 20);
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // The next line with its LF, if it has one, as a view that holds until the next call;
  // false when the file is done or failed.
  bool nextView(std::string_view& line);
  // The same line, copied.
  bool next(std::string& line);
  bool failed() const { return failed_; }

  int systemError = 0;  // the system's reason for the failed read

 private:
  bool refill();
  std::string_view takeLineEndingAt(std::size_t lineFeed);

  platform::File& file_;
  std::vector<char> buffer_;
  std::size_t fill_ = 0;  // bytes of the buffer before the end of the file or a 0x1A byte
  std::size_t position_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  std::string joined_;  // the line that crosses blocks
};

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
