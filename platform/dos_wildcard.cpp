// DOS wildcard matching, the same on every system: the directory searches filter the names
// they read with it, never with the system's own matching.
#include "platform/directory_search.h"

namespace platform {

namespace {

unsigned char foldAscii(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Classic glob matching: "*" any run of characters, "?" one character.
bool globMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || foldAscii(static_cast<unsigned char>(pattern[p])) ==
                                         foldAscii(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesDosWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*")
    return true;
  if (globMatch(pattern, name))
    return true;
  // A pattern ending in ".*" also matches a name without an extension ("MES*.*" finds MES00).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return globMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace platform
