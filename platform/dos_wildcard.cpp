// DOS wildcard matching, the same on every system: the directory searches filter the names
// they read with it, never with the system's own matching. Names and patterns are walked a
// character at a time by the path rules (double-byte Shift-JIS characters on Windows), so
// that "*" and "?" never split a character and a trail byte is never case-folded.
#include "platform/ascii.h"
#include "platform/directory_search.h"
#include "platform/paths.h"

namespace platform {

namespace {

// Whether the pattern's character at p equals the name's at n: single-byte characters with
// ASCII case ignored, double-byte characters byte for byte.
bool sameCharacter(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n,
                   PathRules rules) {
  std::size_t length = characterLength(pattern, p, rules);
  if (length != characterLength(name, n, rules))
    return false;
  if (length == 1)
    return upperAscii(pattern[p]) == upperAscii(name[n]);
  return pattern.substr(p, length) == name.substr(n, length);
}

// Classic glob matching: "*" any run of characters, "?" one character.
bool globMatch(std::string_view pattern, std::string_view name, PathRules rules) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || sameCharacter(pattern, p, name, n, rules))) {
      p += pattern[p] == '?' ? 1 : characterLength(pattern, p, rules);
      n += characterLength(name, n, rules);
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starN += characterLength(name, starN, rules);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesDosWildcard(std::string_view pattern, std::string_view name, PathRules rules) {
  if (pattern == "*.*" || pattern == "*")
    return true;
  if (globMatch(pattern, name, rules))
    return true;
  // A pattern ending in ".*" also matches a name without an extension ("MES*.*" finds MES00).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return globMatch(pattern.substr(0, pattern.size() - 2), name, rules);
  }
  return false;
}

bool matchesDosWildcard(std::string_view pattern, std::string_view name) {
  return matchesDosWildcard(pattern, name, kPathRules);
}

}  // namespace platform
