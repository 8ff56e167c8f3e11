// Reading the source of the marks: the lines of the source list, whole whatever their length,
// and the records of the source data, four words separated by white space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_lines.h"

namespace markmove {

// Gives the next line with its LF, if it has one; false when there is none.
using NextLine = std::function<bool(std::string& line)>;
// Gives the next byte of a file, or -1 at its end.
using NextByte = std::function<int()>;

// The block in which markmove reads each of its files (platform::TextLineReader: a line that
// ends in CR LF reads with LF alone, a CR elsewhere stays, reading stops at a 0x1A byte).
inline constexpr std::size_t kReadBlock = 256 << 10;

// The bytes of a file's text-mode lines one at a time, for the words of the source data: a CR
// LF reads as LF, which separates words as the pair would.
class LineBytes {
 public:
  explicit LineBytes(platform::TextLineReader& lines) : lines_(lines) {}
  // The next byte, or -1 at the end of the text (or after a failed read).
  int next() {
    if (at_ == line_.size()) {
      at_ = 0;
      if (!lines_.nextView(line_)) {
        line_ = {};
        return -1;
      }
    }
    return static_cast<unsigned char>(line_[at_++]);
  }

 private:
  platform::TextLineReader& lines_;
  std::string_view line_;  // the line in hand, a view that holds until the next line is read
  std::size_t at_ = 0;
};

// One record of the source data: a start offset, a second word (the end offset or the
// sender), the target index and the level. Only the target index is used.
struct SourceRecord {
  bool hasIndex = false;  // the third word is a decimal number
  std::uint64_t targetIndex = 0;
};

// Reads the next four words; false when the data ends before a whole record. White space
// of any kind separates words, so the data file's empty first line is passed over.
bool readRecord(const NextByte& data, SourceRecord& record);

// The index word as a number: decimal digits only, held at a ceiling instead of wrapping.
bool parseIndex(const std::string& word, std::uint64_t& index);

}  // namespace markmove
