// Setting and clearing the marks of the target list.
#include "markmove/list_marker.h"

#include <algorithm>

#include "platform/ascii.h"

namespace markmove {

namespace {

// Bytes of the line before its line end: its LF, and a CR before that or at the very end of
// the file (what is left of a line end cut short).
std::size_t textLength(std::string_view line) {
  std::size_t length = line.size();
  // The LF goes first, since the CR is looked for at the end of what remains: "ab" with CR LF goes
  // from 4 to 3 to 2.
  if (length > 0 && line[length - 1] == '\n')
    --length;
  if (length > 0 && line[length - 1] == '\r')
    --length;
  return length;
}

}  // namespace

bool hasNonZeroNumber(std::string_view line, std::size_t column) {
  std::size_t at = column;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at < line.size() && (line[at] == '+' || line[at] == '-'))
    ++at;
  // Stops at the first digit other than 0 without building a value, so a long number cannot
  // overflow; 007 gives true, -0 and a bare sign give false.
  for (; at < line.size() && platform::isDigit(line[at]); ++at) {
    if (line[at] != '0')
      return true;
  }
  return false;
}

void putMark(std::string& line, std::size_t column, unsigned char mark) {
  if (column < textLength(line))
    line[column] = static_cast<char>(mark);
}

std::size_t markColumnOf(std::string_view line, const TargetLayout& layout) {
  if (!layout.markFollowsLongNumber)
    return layout.markColumn;
  std::size_t at = layout.numberColumn;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  while (at < line.size() && platform::isDigit(line[at])) ++at;
  // An offset 1234567890 at column 0 ends at 10, so its mark goes there; 42 ends at 2 and the mark
  // stays at column 8.
  return std::max(layout.markColumn, at);
}

void markLine(std::string& line, std::uint64_t lineNumber, const TargetLayout& layout,
              MarkCursor& cursor) {
  while (cursor.next < cursor.table.size() && cursor.table[cursor.next].targetIndex < lineNumber)
    ++cursor.next;
  if (cursor.next < cursor.table.size() && cursor.table[cursor.next].targetIndex == lineNumber) {
    putMark(line, markColumnOf(line, layout), cursor.table[cursor.next].mark);
    ++cursor.next;
  } else if (hasNonZeroNumber(line, layout.numberColumn)) {
    putMark(line, markColumnOf(line, layout), ' ');
  }
}

bool hasLinesAfterFirst(const NextLine& target, std::uint64_t count) {
  // Answered before any read, so even an empty target passes when no lines are needed.
  if (count == 0)
    return true;
  std::string line;
  if (!target(line))
    return false;
  std::uint64_t seen = 0;
  while (seen < count && target(line)) ++seen;
  return seen == count;
}

bool markList(const NextLine& target, const WriteLine& write, std::span<const MarkEntry> table,
              const TargetLayout& layout) {
  std::string line;
  if (!target(line))
    return true;
  if (!write(line))
    return false;
  MarkCursor cursor{table, 0};
  for (std::uint64_t lineNumber = 0; target(line); ++lineNumber) {
    markLine(line, lineNumber, layout, cursor);
    if (!write(line))
      return false;
  }
  return true;
}

}  // namespace markmove
