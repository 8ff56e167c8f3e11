// Line tests of logfold: which layout a log has, which lines are headers of that layout, and
// which lines are the host's prompts and notices (marker lines) that logfold leaves out.
//
// Every test takes the line as a view that starts at the line's first byte and runs on to the
// end of the bytes at hand (past the line's own end: the tests look at fixed columns, and the
// reader keeps enough bytes ahead). A column beyond the view holds no byte and matches nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Layout codes, decided once per log from its first header line.
inline constexpr int kCompactLayout = 0;
inline constexpr int kHLayout = 1;
inline constexpr int kMLayout = 2;
inline constexpr int kPlainLayout = 3;

// The byte at column i of line, or -1 when the view holds no such column.
inline int byteAt(std::string_view line, std::size_t i) {
  return i < line.size() ? static_cast<unsigned char>(line[i]) : -1;
}

// 1 for a sender identifier (three capitals, five digits, no sixth digit), 2 for three
// capitals followed by ">", -1 for anything else.
int classifyIdentifier(std::string_view text);

// The layout whose first header the line is (0-3), or -1; number receives the message number.
int headerLayout(std::string_view line, std::int32_t& number);

// layoutCode when the line is a header of that layout, else -1; number receives the number.
int isHeader(std::string_view line, int layoutCode, std::int32_t& number);

// The marker texts of a layout, tried in order.
struct MarkerList {
  std::array<std::string_view, 5> texts{};
  std::size_t count = 0;
  // The first bytes of the texts, one bit per byte value: most lines fail this one test.
  std::array<std::uint64_t, 4> firstBytes{};
};

// The full marker list of a layout (for the plain layout also the terminator line).
MarkerList setMarkerList(int layoutCode);
// The list cut after its first text, the full-width prompt.
MarkerList promptOnly(MarkerList list);
// The list used where a log is rewritten: the full list, but for the plain layout the prompt
// alone, so that the terminator lines stay in the log.
MarkerList rewriteMarkerList(int layoutCode);

// The length of the marker line at the start of line, its line end included, or 0.
// bytesToEnd is the number of bytes from the line's start to the end of the log: a marker text
// followed by at most one further byte at the very end of the log is a marker line too.
std::size_t markerLineLength(std::string_view line, std::int64_t bytesToEnd,
                             const MarkerList& markers);
