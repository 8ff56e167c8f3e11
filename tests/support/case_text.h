// The text of a test case as a test's name shows it: line ends and other control bytes written
// out, so that a case of list lines reads as one line in ctest's list.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// text with CR shown as "<CR>", LF as "<LF>", any other byte outside printable ASCII as its
// two hex digits in angle brackets ("<82><A0>"), and "(empty)" for no text at all.
inline std::string caseText(std::string_view text) {
  if (text.empty())
    return "(empty)";
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (byte == '\r')
      shown += "<CR>";
    else if (byte == '\n')
      shown += "<LF>";
    else if (value < 32 || value > 126)
      shown += {'<', kHex[value / 16], kHex[value % 16], '>'};
    else
      shown += byte;
  }
  return shown;
}

}  // namespace testsupport
