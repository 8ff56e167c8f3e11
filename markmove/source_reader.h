// Reading the source of the marks: the lines of the source list, whole whatever their length,
// and the records of the source data, four words separated by white space.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/buffered_io.h"
#include "platform/file.h"

namespace markmove {

// Gives the next line with its LF, if it has one; false when there is none.
using NextLine = std::function<bool(std::string& line)>;
// Gives the next byte of a file, or -1 at its end.
using NextByte = std::function<int()>;

// A list file in text mode: CR LF reads as LF, and reading stops at a 0x1A byte.
struct ListReader {
  explicit ListReader(platform::File& file) : text(file) {}
  bool next(std::string& line) {
    std::uint64_t rawBytes = 0;
    return text.getLine(line, rawBytes);
  }
  bool failed() const { return text.failed(); }

  platform::TextReader text;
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
