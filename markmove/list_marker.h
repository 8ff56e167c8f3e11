// The pass over the target list: its first line copied unchanged, then each line given the
// mark of the entry that names it, or its old mark cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "markmove/command_line.h"
#include "markmove/mark_table.h"
#include "markmove/source_reader.h"

namespace markmove {

// Walks the sorted mark table alongside the target lines.
struct MarkCursor {
  std::span<const MarkEntry> table;
  std::size_t next = 0;
};

// True when the decimal number at `column` (spaces and tabs before it passed over, a sign
// allowed) is not 0. A line without a number there (a heading, an empty line) has none.
bool hasNonZeroNumber(std::string_view line, std::size_t column);

// Puts `mark` into the mark column when the line's text reaches it; a line too short for the
// column keeps its line end (a CR before the LF, or at the end of the file, counts as part of
// it) and stays as it is.
void putMark(std::string& line, std::size_t column, unsigned char mark);

// The mark column of a target line: the layout's, or in a header list the column after an
// offset written with more than eight digits.
std::size_t markColumnOf(std::string_view line, const TargetLayout& layout);

// Marks or clears target line `lineNumber` (counted from 0 after the first line). Entries
// whose index lies below the line (a second entry for one line) are passed over; one entry
// marks one line.
void markLine(std::string& line, std::uint64_t lineNumber, const TargetLayout& layout,
              MarkCursor& cursor);

// True when the target list has at least `count` lines after its first: the lines that a
// source data naming target lines 0 to count-1 needs. Reads no further than that.
bool hasLinesAfterFirst(const NextLine& target, std::uint64_t count);

// Gives the line to the output; false when writing failed.
using WriteLine = std::function<bool(std::string_view line)>;

// The whole pass; false when a write failed.
bool markList(const NextLine& target, const WriteLine& write, std::span<const MarkEntry> table,
              const TargetLayout& layout);

}  // namespace markmove
