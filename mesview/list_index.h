// The lines of a header list, or of a thread list with its data file, as the browser needs
// them: where each line lies in the list file, where its mark is, and the byte range of its
// message in the log.
//
// A header list line begins with the message's byte offset (eight digits, more for a log of
// 100000000 bytes or more) and has its mark in the column right after it; a message runs to
// the offset of the next line, the closing line included. A thread list line has its mark in
// column 0; line k of the data file (the first line of both files is no message) holds the
// message's start and end offsets, the header-list line index and the reply level.
//
// The lists are read line by line: what is kept is one small record per message, never the
// text of a line; the lines shown are read again from the file when they are drawn.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace mesview {

enum class ListKind { Header, Thread };

// A message that runs to the end of the log (its list has no line after it).
inline constexpr std::uint64_t kToEndOfLog = std::numeric_limits<std::uint64_t>::max();

struct ListEntry {
  std::uint64_t lineOffset = 0;  // first byte of the line in the list file
  std::uint32_t lineLength = 0;  // bytes before its line end
  std::uint32_t lineNumber = 0;  // as an editor counts, the list's first line being 1
  std::uint32_t markColumn = 0;
  char mark = ' ';
  std::uint64_t start = 0;  // message range in the log: [start, end)
  std::uint64_t end = 0;
  std::uint32_t headerIndex = 0;  // the header-list line, counted from 0 after its first line
  std::uint16_t level = 0;        // reply level (thread lists; 0 in a header list)
};

struct ListIndex {
  ListKind kind = ListKind::Header;
  std::vector<ListEntry> entries;
  bool readFailed = false;
};

// A header-list line's leading offset: the digits and their value. nullopt when the line does
// not begin with at least eight digits (or the value does not fit 64 bits).
struct LeadingOffset {
  std::size_t digits = 0;
  std::uint64_t value = 0;
};
std::optional<LeadingOffset> leadingOffset(std::string_view line);

// Whether a header-list line with that leading offset is its closing line: the offset, a
// space and the full-width dashes.
bool isClosingLine(std::string_view line, const LeadingOffset& offset);

// One data-file line: start and end offsets, the header-list line index and the level,
// separated by blanks. nullopt when it does not hold four decimal numbers.
struct DataRecord {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t headerIndex = 0;
  std::uint16_t level = 0;
};
std::optional<DataRecord> parseDataRecord(std::string_view line);

// Reads a header list from its start.
ListIndex readHeaderList(platform::File& list);
// Reads a thread list and its data file, each from its start, in step.
ListIndex readThreadList(platform::File& list, platform::File& data);

// The bytes of the entry's line (without its line end), at most limit bytes of it.
std::string readListLine(platform::File& list, const ListEntry& entry, std::size_t limit = 4096);

// Reads a file line by line with each line's offset; a line's text is kept only up to a
// prefix of prefixLimit bytes, its length is counted whole.
class LineScanner {
 public:
  explicit LineScanner(platform::File& file, std::size_t prefixLimit = 256);
  // The next line; false at the end of the file or after a read failure (failed()).
  bool next();
  std::uint64_t offset() const { return lineOffset_; }
  std::uint64_t length() const { return lineLength_; }  // without the line end
  const std::string& prefix() const { return prefix_; }
  bool failed() const { return failed_; }

 private:
  int get();
  int peek();
  platform::File& file_;
  std::size_t prefixLimit_;
  std::vector<unsigned char> buffer_;
  std::size_t fill_ = 0;
  std::size_t position_ = 0;
  std::uint64_t consumed_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  std::uint64_t lineOffset_ = 0;
  std::uint64_t lineLength_ = 0;
  std::string prefix_;
};

}  // namespace mesview
