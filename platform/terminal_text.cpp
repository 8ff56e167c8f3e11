// What the terminal conversion is on every system: the names of Shift-JIS and the switch that
// routes descriptors 1 and 2. The conversion itself is in posix/terminal_text.cpp.
#include "platform/terminal_text.h"

#include <array>
#include <string>

#include "platform/ascii.h"
#include "platform/terminal_route.h"

namespace platform {

namespace terminal_route {

bool routed[3] = {false, false, false};

}  // namespace terminal_route

namespace {

// The name in upper case without "-" and "_": "Shift_JIS", "SHIFT-JIS" and "shiftjis" are one.
std::string foldedName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '_')
      continue;
    folded.push_back(upperAscii(c));
  }
  return folded;
}

constexpr std::array<std::string_view, 11> kShiftJisNames = {
    "SHIFTJIS", "SJIS",  "CP932",  "WINDOWS31J",    "MSKANJI",      "CSSHIFTJIS",
    "MS932",    "XSJIS", "IBM943", "SHIFTJISX0213", "CSWINDOWS31J",
};

}  // namespace

bool isShiftJisName(std::string_view codeset) {
  std::string folded = foldedName(codeset);
  for (std::string_view name : kShiftJisNames) {
    if (folded == name)
      return true;
  }
  return false;
}

std::string_view codesetOfLocaleName(std::string_view localeName) {
  std::size_t dot = localeName.find('.');
  if (dot == std::string_view::npos)
    return {};
  std::string_view codeset = localeName.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

}  // namespace platform
