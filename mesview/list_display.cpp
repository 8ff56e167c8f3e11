/*
 * Turns the Shift-JIS bytes of a list line into the text drawn on the terminal. A thread line is
 * cut into its mark, two-byte tree cells and the rest; the known cells are replaced by glyphs that
 * makeTreeGlyphs prepared beforehand, while unknown cells and the rest go through the converter
 * and then have their control bytes made visible. A header line has no tree part and is shown from
 * its mark column on. The unknown cells and the rest are views into the caller's line, which must
 * outlive them.
 */
#include "mesview/list_display.h"

#include <algorithm>

#include "mesview/pager_text.h"

namespace mesview {

namespace {

TreeCell cellOf(std::string_view bytes) {
  if (bytes == kTeeCell)
    return TreeCell::Tee;
  if (bytes == kCornerCell)
    return TreeCell::Corner;
  if (bytes == kBarCell)
    return TreeCell::Bar;
  if (bytes == "  ")
    return TreeCell::Blank;
  return TreeCell::Other;
}

// glyph padded with filler up to two columns (nothing added when it is two or wider).
std::string twoColumns(const std::string& glyph, const std::string& filler) {
  int width = displayWidth(glyph);
  if (width >= 2 || glyph.empty())
    return glyph.empty() ? std::string("  ") : glyph;
  std::string padded = glyph;
  int fillerWidth = displayWidth(filler);
  // A filler two columns wide beside a one-column glyph would make the cell three wide, so a space
  // takes its place.
  padded += fillerWidth == 1 ? filler : std::string(" ");
  return padded;
}

// Control bytes of list text shown as carets, as in the pager.
std::string shown(const std::string& text) {
  std::vector<std::string> lines = screenLines(text);
  std::string joined;
  for (const std::string& line : lines) joined += line;
  return joined;
}

}  // namespace

ThreadLineParts splitThreadLine(std::string_view line, std::uint16_t level) {
  ThreadLineParts parts;
  if (line.empty())
    return parts;
  parts.mark = line[0];
  std::size_t at = 1;
  std::size_t cells = static_cast<std::size_t>(std::min(level, kDeepestDrawnLevel)) + 1;
  // Level 2 gives three cells, bytes 1 to 6, and the rest starts at byte 7; level 40 is held to 26
  // and gives 27 cells. A line that ends early yields fewer cells, and what is left becomes the
  // rest.
  for (std::size_t i = 0; i < cells && at + 2 <= line.size(); ++i, at += 2) {
    std::string_view bytes = line.substr(at, 2);
    TreeCell cell = cellOf(bytes);
    parts.cells.push_back(cell);
    if (cell == TreeCell::Other)
      parts.otherCells.push_back(bytes);
  }
  parts.rest = line.substr(at);
  return parts;
}

TreeGlyphs makeTreeGlyphs(ShiftJisConverter& converter) {
  TreeGlyphs glyphs;
  std::string line = converter.convert("\x84\x9f");  // "─"
  glyphs.tee = twoColumns(converter.convert(kTeeCell), line);
  glyphs.corner = twoColumns(converter.convert(kCornerCell), line);
  glyphs.bar = twoColumns(converter.convert(kBarCell), " ");
  return glyphs;
}

std::string threadLineText(std::string_view line, std::uint16_t level, const TreeGlyphs& glyphs,
                           ShiftJisConverter& converter) {
  ThreadLineParts parts = splitThreadLine(line, level);
  std::string text = shown(std::string(1, parts.mark));
  std::size_t other = 0;
  for (TreeCell cell : parts.cells) {
    switch (cell) {
      case TreeCell::Tee:
        text += glyphs.tee;
        break;
      case TreeCell::Corner:
        text += glyphs.corner;
        break;
      case TreeCell::Bar:
        text += glyphs.bar;
        break;
      case TreeCell::Blank:
        text += glyphs.blank;
        break;
      case TreeCell::Other:
        // splitThreadLine stored these bytes in cell order, so counting the Other cells met so far
        // finds the right ones.
        text += shown(converter.convert(parts.otherCells[other++]));
        break;
    }
  }
  text += shown(converter.convert(parts.rest));
  return text;
}

std::string headerLineText(std::string_view line, const ListEntry& entry,
                           ShiftJisConverter& converter) {
  if (entry.markColumn >= line.size())
    return {};
  return shown(converter.convert(line.substr(entry.markColumn)));
}

}  // namespace mesview
