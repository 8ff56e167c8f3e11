// Readers of the files that pass between the tools; see road_files.h.
#include "road_files.h"

#include <sstream>
#include <string_view>

namespace road {
namespace {

// Compares with the ASCII digits directly: a byte of double-byte text that is negative as a char
// is no digit here, while std::isdigit would first need it cast to unsigned char.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives 0 for a start at or past the end as well, since the loop is then never entered.
std::size_t digitRun(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - from;
}

// Does not check its bytes: every caller measures the digits with digitRun first. An empty view
// gives 0.
std::uint64_t decimal(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// The decimal number at `from`, 0 when no digit stands there.
unsigned numberAt(std::string_view text, std::size_t from) {
  // Needed because substr throws when the start lies past the end; a line too short for the column
  // thus reads as 0.
  if (from >= text.size())
    return 0;
  return static_cast<unsigned>(decimal(text.substr(from, digitRun(text, from))));
}

// The line that starts at `from`, without its line end.
std::string_view lineAt(std::string_view bytes, std::size_t from) {
  if (from >= bytes.size())
    return {};
  std::size_t end = bytes.find('\n', from);
  if (end == std::string_view::npos)
    end = bytes.size();
  std::string_view line = bytes.substr(from, end - from);
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

}  // namespace

std::vector<ManifestEntry> parseManifest(const std::string& text) {
  std::vector<ManifestEntry> entries;
  std::istringstream in(text);
  // One entry is refilled for each triple and copied into the list. Reading stops at the first
  // value that fails, so an incomplete last triple is dropped.
  ManifestEntry entry;
  while (in >> entry.number >> entry.header >> entry.end) entries.push_back(entry);
  return entries;
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A text that ends in CR LF yields no extra empty line: "a\r\nb\r\n" gives two lines. A lone LF
  // stays inside its line.
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

HeaderList parseHeaderList(const std::string& bytes) {
  HeaderList list;
  std::vector<std::string> lines = splitLines(bytes);
  if (lines.size() < 2)
    return list;
  list.firstLine = lines.front();
  list.wellFormed = true;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    std::size_t digits = digitRun(line, 0);
    // A line of digits alone is turned away too, so line[digits] below is always a byte of the
    // line.
    if (digits < 8 || digits >= line.size()) {
      list.wellFormed = false;
      continue;
    }
    // Tested before the line is stored as a message, because the closing line also starts with an
    // offset and would pass for one.
    if (k + 1 == lines.size()) {
      list.endOffset = decimal(std::string_view(line).substr(0, digits));
      list.closingLine = line;
      break;
    }
    HeaderListLine entry;
    // "00000000 00001       N" has a run of 8 digits: offset 0, mark ' ' from column 8, number 1
    // read from column 9.
    entry.offset = decimal(std::string_view(line).substr(0, digits));
    entry.offsetDigits = digits;
    entry.mark = line[digits];
    entry.number = numberAt(line, digits + 1);
    entry.text = line;
    list.messages.push_back(entry);
  }
  return list;
}

DataFile parseDataFile(const std::string& bytes) {
  DataFile data;
  std::vector<std::string> lines = splitLines(bytes);
  if (lines.empty() || !lines.front().empty())
    return data;
  data.wellFormed = true;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    // 8 digits, space, 8 digits, space, 5 digits, space, 3 digits.
    bool fixed = line.size() == 27 && line[8] == ' ' && line[17] == ' ' && line[23] == ' ' &&
                 digitRun(line, 0) == 8 && digitRun(line, 9) == 8 && digitRun(line, 18) == 5 &&
                 digitRun(line, 24) == 3;
    // A line of another shape is skipped, not stored as a blank, so positions in data.lines match
    // the file's lines only while wellFormed holds.
    if (!fixed) {
      data.wellFormed = false;
      continue;
    }
    DataLine entry;
    // "00000000 00000120 00001 002" gives start 0, end 120, index 1, level 2.
    entry.start = decimal(std::string_view(line).substr(0, 8));
    entry.end = decimal(std::string_view(line).substr(9, 8));
    entry.index = static_cast<unsigned>(decimal(std::string_view(line).substr(18, 5)));
    entry.level = static_cast<unsigned>(decimal(std::string_view(line).substr(24, 3)));
    data.lines.push_back(entry);
  }
  return data;
}

std::string markThreadList(const std::string& threadList, const std::vector<std::size_t>& lines,
                           char mark) {
  std::string marked = threadList;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < marked.size()) {
    // Duplicates and numbers past the last line do no harm. One byte is overwritten in place, so
    // the length and every line start stay the same.
    for (std::size_t wanted : lines)
      if (wanted == lineNumber)
        marked[start] = mark;
    std::size_t end = marked.find('\n', start);
    if (end == std::string::npos)
      break;
    start = end + 1;
    ++lineNumber;
  }
  return marked;
}

std::string replaceHeaderListMarks(const std::string& headerList, char from, char to) {
  std::string edited = headerList;
  std::size_t start = 0;
  while (start < edited.size()) {
    // The run must be exactly eight digits, so a line with a longer offset, whose mark stands
    // further right, is left alone. The size test comes first to keep column 8 inside the text.
    if (start + 8 < edited.size() && digitRun(edited, start) == 8 && edited[start + 8] == from)
      edited[start + 8] = to;
    std::size_t end = edited.find('\n', start);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return edited;
}

std::map<unsigned, unsigned> repliedNumbers(const std::string& log,
                                            const std::vector<ManifestEntry>& manifest,
                                            bool hLayout) {
  std::map<unsigned, unsigned> replies;
  std::string_view bytes(log);
  for (const ManifestEntry& entry : manifest) {
    std::string_view header = lineAt(bytes, entry.header);
    // lineAt has cut off the CR LF, so 2 is added back: a 45-byte header at 0 puts the second line
    // at 47.
    std::size_t next = entry.header + header.size() + 2;
    std::string_view second = lineAt(bytes, next);
    unsigned replied = 0;
    if (!hLayout) {
      replied = numberAt(second, 23);
    } else if (header.size() >= 40 && header.substr(37, 3) == "Re:") {
      // The number follows "Re:" at once, 37 + 3 = 40. With no digit there the reply is 0, and a
      // "#n" in the body is not tried.
      replied = numberAt(header, 40);
    } else if (!second.empty() && second.front() == '#') {
      replied = numberAt(second, 1);
    }
    // Stored for messages without a reply too, so each manifest number has a key; if a number
    // repeats, its last entry wins.
    replies[entry.number] = replied;
  }
  return replies;
}

}  // namespace road
