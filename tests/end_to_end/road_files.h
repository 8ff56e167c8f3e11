// Readers of the files that pass between the tools on the road of one log: the generator's
// manifest, header lists, thread lists and data files. They follow the documented column
// layouts only, so a test can compare what one tool wrote with what the next one reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace road {

// One message of a generated log: its number, the offset of its header line and the offset
// just past its own last line.
struct ManifestEntry {
  unsigned number = 0;
  std::size_t header = 0;
  std::size_t end = 0;
};

std::vector<ManifestEntry> parseManifest(const std::string& text);

// The lines of a CR LF text without their line ends; a last line without one is kept too.
std::vector<std::string> splitLines(const std::string& bytes);

// A message line of a header list: the offset (its leading digits, eight or more), the byte
// after them (the mark column), the message number shown after the mark, the whole line.
struct HeaderListLine {
  std::uint64_t offset = 0;
  std::size_t offsetDigits = 0;
  char mark = ' ';
  unsigned number = 0;
  std::string text;
};

struct HeaderList {
  std::string firstLine;
  std::vector<HeaderListLine> messages;
  std::uint64_t endOffset = 0;  // the closing line's offset
  std::string closingLine;
  bool wellFormed = false;  // every line had the shape above and the closing line was there
};

HeaderList parseHeaderList(const std::string& bytes);

// A data-file line of an offset layout: start and end offset, header-list line index, level.
struct DataLine {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  unsigned index = 0;
  unsigned level = 0;
};

struct DataFile {
  std::vector<DataLine> lines;  // line k + 1 of the file is lines[k]
  bool wellFormed = false;      // first line empty, every other line of the fixed columns
};

DataFile parseDataFile(const std::string& bytes);

// The thread list with the marks in column 0 set for the given line numbers (1 is the first
// line after the instruction line), every other byte kept.
std::string markThreadList(const std::string& threadList, const std::vector<std::size_t>& lines,
                           char mark);

// The header list with every mark `from` in column 8 turned into `to`, as a user would edit it.
std::string replaceHeaderListMarks(const std::string& headerList, char from, char to);

// Reply numbers as the log itself carries them, by message number (0: no reply).
// Plain layout: date-line columns 23-27. H layout: "Re:n" at header column 37, or "#n" at the
// start of the first body line.
std::map<unsigned, unsigned> repliedNumbers(const std::string& log,
                                            const std::vector<ManifestEntry>& manifest,
                                            bool hLayout);

}  // namespace road
