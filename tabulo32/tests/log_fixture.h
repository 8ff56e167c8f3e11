// Small plain-layout and H-layout logs built line by line, with the real byte offset of
// every line, and a way to run the host program on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/list_formats.h"
#include "support/program_runner.h"

namespace tabulo32test {

// A log under construction; add() returns the byte offset at which the line starts.
struct LogBuilder {
  std::string bytes;
  std::uint64_t add(const std::string& line, const std::string& lineEnd = "\r\n") {
    std::uint64_t offset = bytes.size();
    bytes += line + lineEnd;
    return offset;
  }
};

// Pads or cuts text to width bytes.
inline std::string fit(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Three-digit plain header. Column 8 is a space in the usual form ("NNN/KKK   ABC01234  " name at
// 20-35, text at 38); with a mark there, the name is at 18-33 and the text at 35.
inline std::string threeDigitHeader(const std::string& number, const std::string& name,
                                    const std::string& text, char column8 = ' ') {
  if (column8 == ' ')
    return number + "/002   ABC01234  " + fit(name, 16) + "  " + text;
  return number + "/002 " + std::string(1, column8) + " ABC01234" + fit(name, 16) + " " + text;
}

// Five-digit plain header: "NNNNN/KKKKK ABC01234  text", text at column 22.
inline std::string fiveDigitHeader(const std::string& number, const std::string& text) {
  return number + "/00002 ABC01234  " + text;
}

// The date line after a plain header, the reply number (five bytes) at columns 23-27.
inline std::string dateLine(const std::string& reply = "00000") {
  return " 12    95/01/02 12:34  " + reply;
}

// H-layout header "NNN  [95/01/02 12:34]  ABC01234      text", text at column 37.
inline std::string hHeader(const std::string& number, const std::string& text,
                           const std::string& date = "95/01/02") {
  return number + "  [" + date + " 12:34]  ABC01234      " + text;
}

// Eight-digit offset as the lists write it.
inline std::string offset8(std::uint64_t offset) {
  std::string digits = std::to_string(offset);
  return std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

// "Ver 1.3 ★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★" CR LF
inline const std::string kFirstLine = testsupport::kHeaderListFirstLine;

// The closing line at offset: the offset, a space, 35 full-width dashes "－", CR LF.
using testsupport::closingLine;

// The names in a directory: a work file or a partial output left behind shows here.
inline std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// Runs build/bin/tabulo with the command strings as its arguments.
inline testsupport::RunResult runTabulo(const std::vector<std::string>& commands) {
  return testsupport::runProgram(testsupport::programPath("tabulo"), commands);
}

}  // namespace tabulo32test
