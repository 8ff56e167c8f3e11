// Reading the source of the marks: the lines of the source list, whole whatever their length,
// and the records of the source data, four words separated by white space.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/buffered_io.h"
#include "platform/file.h"

namespace markmove {

// Gives the next line with its LF, if it has one; false when there is none.
using NextLine = std::function<bool(std::string& line)>;
// Gives the next byte of a file, or -1 at its end.
using NextByte = std::function<int()>;

// A file read in blocks, as text mode reads it: reading stops at a 0x1A byte, and a line
// that ends in CR LF reads with LF alone (a CR elsewhere stays).
struct TextFile {
  explicit TextFile(platform::File& input, std::size_t capacity = 256 << 10)
      : text(input, capacity) {}
  // The next line with its LF, if it has one, whatever its length; false when none is left.
  bool nextLine(std::string& line) {
    std::uint64_t rawBytes = 0;
    bool failedBefore = text.failed();
    bool got = text.getLine(line, rawBytes);
    noteFailure(failedBefore);
    return got;
  }
  // The next byte of the file (a CR LF stays two bytes), or -1 at the end.
  int nextByte() {
    bool failedBefore = text.failed();
    int byte = text.getRaw();
    noteFailure(failedBefore);
    return byte;
  }
  bool failed() const { return text.failed(); }

  platform::TextReader text;
  int systemError = 0;  // the system's reason for the failed read

 private:
  // errno is taken right after the read that failed: nothing calls the system in between.
  void noteFailure(bool failedBefore) {
    if (!failedBefore && text.failed())
      systemError = errno;
  }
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
