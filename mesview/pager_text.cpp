/*
 * Turns converted message text into forms for output. For the screen, text is first split into
 * lines with its control bytes made visible, then each line is cut to a given width; for scripts
 * only the line ends change. Widths come from displayWidth and prefixFittingWidth, so they follow
 * the locale's multibyte encoding.
 */
#include "mesview/pager_text.h"

#include "mesview/sjis_text.h"
#include "platform/ascii.h"

namespace mesview {

namespace {

void appendShown(std::string& line, char byte) {
  auto value = static_cast<unsigned char>(byte);
  if (byte == '\t') {
    // Columns so far: the line holds multibyte text, so measure it.
    int width = displayWidth(line);
    // At width 3 this adds 5 spaces; at width 8 it adds a full 8, so a tab always shows.
    line.append(static_cast<std::size_t>(8 - width % 8), ' ');
  } else if (value < 0x20) {
    line += '^';
    // Backspace, 0x08, becomes 0x48, which is H.
    line += static_cast<char>(value + 0x40);
  } else if (value == 0x7F) {
    line += "^?";
  } else {
    line += byte;
  }
}

}  // namespace

std::string withUnixLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    result += text[i];
  }
  return result;
}

std::vector<std::string> screenLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char byte = text[i];
    if (byte == '\n' || byte == '\r') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      continue;
    }
    appendShown(line, byte);
    pending = true;
  }
  // Text that ends in a line end adds no empty last line.
  if (pending)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> wrapToWidth(const std::string& line, int columns) {
  std::vector<std::string> pieces;
  std::string_view rest = line;
  if (columns < 1)
    columns = 1;
  do {
    std::size_t take = prefixFittingWidth(rest, columns);
    // A double-width character does not fit when columns is 1; taking it whole, or one byte
    // failing that, keeps the loop moving.
    if (take == 0 && !rest.empty())
      take = prefixFittingWidth(rest, 2) > 0 ? prefixFittingWidth(rest, 2) : 1;
    pieces.emplace_back(rest.substr(0, take));
    rest.remove_prefix(take);
  } while (!rest.empty());
  return pieces;
}

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
  if (needle.empty())
    return true;
  if (needle.size() > text.size())
    return false;
  for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < needle.size() &&
           platform::lowerAscii(text[start + i]) == platform::lowerAscii(needle[i]))
      ++i;
    if (i == needle.size())
      return true;
  }
  return false;
}

}  // namespace mesview
