// The text of a list line as the screen shows it: the mark, then (in a thread list) the tree
// cells drawn so that every cell takes two columns whatever width the terminal gives the box
// characters, then the rest of the line converted for the terminal. The offsets of a header
// list are not shown: nobody needs them to read a message here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mesview/list_index.h"
#include "mesview/sjis_text.h"

namespace mesview {

enum class TreeCell { Tee, Corner, Bar, Blank, Other };

// The thread list's tree cells in Shift-JIS: "├" "└" "│".
inline constexpr std::string_view kTeeCell = "\x84\xa5";
inline constexpr std::string_view kCornerCell = "\x84\xa4";
inline constexpr std::string_view kBarCell = "\x84\xa0";

// The deepest level a thread list draws; deeper replies are drawn at it.
inline constexpr std::uint16_t kDeepestDrawnLevel = 26;

struct ThreadLineParts {
  char mark = ' ';
  std::vector<TreeCell> cells;
  std::vector<std::string_view> otherCells;  // the bytes of each Other cell, in order
  std::string_view rest;                     // the number and the text
};

// Splits a thread-list line of the given level: the mark byte, cells 0 to the level (at most
// the deepest drawn), the rest.
ThreadLineParts splitThreadLine(std::string_view line, std::uint16_t level);

// The four cells for the terminal, each two columns wide: a box character one column wide
// gets a "─" (or a space after "│") beside it; one two columns wide stands alone.
struct TreeGlyphs {
  std::string tee;
  std::string corner;
  std::string bar;
  std::string blank = "  ";
};
TreeGlyphs makeTreeGlyphs(ShiftJisConverter& converter);

// The screen text of a thread-list line.
std::string threadLineText(std::string_view line, std::uint16_t level, const TreeGlyphs& glyphs,
                           ShiftJisConverter& converter);
// The screen text of a header-list line: its mark column on.
std::string headerLineText(std::string_view line, const ListEntry& entry,
                           ShiftJisConverter& converter);

}  // namespace mesview
