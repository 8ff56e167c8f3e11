// The text-mode reading of the original runtime, a line at a time: CR LF reads as LF (a CR
// elsewhere stays), and reading stops at the end-of-file mark 0x1A. The lists the tools read
// (header lists, thread lists, data files) are read through it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace platform {

// The lines of one file in text mode, found a block at a time, whatever their length: a line
// that lies inside the block in hand is given as a view of the block itself (its CR LF made
// LF in place), one that crosses blocks is joined in a string of the reader's own.
class TextLineReader {
 public:
  explicit TextLineReader(File& input, std::size_t capacity = 1 << 20);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The next line with its LF, if it has one, as a view that holds until the next call;
  // false when the file is done or failed (a line cut short by a failed read is still given).
  bool nextView(std::string_view& line);
  // The same line, copied.
  bool next(std::string& line);
  // True after a read failure (as opposed to the end of the file or a 0x1A byte).
  bool failed() const { return failed_; }

  int systemError = 0;  // the system's reason for the failed read

 private:
  bool refill();
  std::string_view takeLineEndingAt(std::size_t lineFeed);

  File& file_;
  std::vector<char> buffer_;
  std::size_t fill_ = 0;  // bytes of the buffer before the end of the file or a 0x1A byte
  std::size_t position_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  std::string joined_;  // the line that crosses blocks
};

}  // namespace platform
