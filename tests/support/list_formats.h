// The fixed pieces of the lists the tools exchange, byte for byte, for tests that build
// fixtures by hand or read the lists the tools wrote: the instruction line, the first lines of
// header and thread lists, the tree cells, the closing line, and splitting text into lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// "★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★"
inline const std::string kInstruction =
    "\x81\x9a\x95\x5c\x8e\xa6\x82\xb5\x82\xbd\x82\xa2\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57"
    "\x82\xf0\x8d\xb6\x83\x5f\x83\x75\x83\x8b\x83\x4e\x83\x8a\x83\x62\x83\x4e\x28\x96\x94\x82"
    "\xcd\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x88\xda\x93\xae\x2b\x50\x46\x33\x29\x82\xb5\x82\xc4"
    "\x82\xcb\x81\x9a";
inline const std::string kHeaderListFirstLine = "Ver 1.3 " + kInstruction + "\r\n";
inline const std::string kThreadListFirstLine = "  " + kInstruction + "\r\n";

// Tree cells of a thread list: "├" "└" "│".
inline const std::string kTee = "\x84\xa5";
inline const std::string kCorner = "\x84\xa4";
inline const std::string kBar = "\x84\xa0";

// value in decimal with leading zeros to at least width digits.
inline std::string zeroPadded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

// "%08lu －－…－" with 35 full-width dashes: the closing line of a header list.
inline std::string closingLine(std::uint64_t offset) {
  std::string line = zeroPadded(offset, 8) + " ";
  for (int i = 0; i < 35; ++i) line += "\x81\x7c";
  return line + "\r\n";
}

// The lines of text, each with its LF (the last one without, when the text has none).
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line;
  return text;
}

}  // namespace testsupport
