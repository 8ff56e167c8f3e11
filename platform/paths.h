// The product's rules for paths and switches, in one place for every tool.
//
// POSIX: "/" separates directories, there are no drive letters, and only "-" begins a switch
// (an argument beginning with "/" is an absolute path).
// Windows: "\" and ":" separate, with drive letters ("C:" alone names the current directory of
// drive C); "-" or "/" begins a switch. The system also takes "/" inside a path, so the
// functions that find where a file lives (`systemSeparatorBefore`) take it too. Paths are bytes
// in the process's ANSI code page, Shift-JIS on the users' machines: a trail byte 0x5C of a
// double-byte character is never a "\", so every scan walks the path from its start, lead byte
// by lead byte.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/ascii.h"

namespace platform {

#if defined(_WIN32)
inline constexpr bool kWindowsPaths = true;
#else
inline constexpr bool kWindowsPaths = false;
#endif

// The separator the tools put between a directory and a name they join.
inline constexpr char kPreferredSeparator = kWindowsPaths ? '\\' : '/';

// A Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC): it and the byte after it are one character.
// Only Windows paths are read this way; POSIX paths are plain bytes.
constexpr bool beginsDoubleByteCharacter(unsigned char byte) {
  return kWindowsPaths && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

// Whether the byte ends a directory by the product's rule: "/" on POSIX, "\" or ":" on Windows.
constexpr bool isDirectorySeparator(char byte) {
  return kWindowsPaths ? byte == '\\' || byte == ':' : byte == '/';
}

// Whether the byte ends a directory as the system reads a path: on Windows "/" too.
constexpr bool isSystemSeparator(char byte) {
  return isDirectorySeparator(byte) || (kWindowsPaths && byte == '/');
}

// Whether an argument's first byte begins a switch: "-" on POSIX, "-" or "/" on Windows.
constexpr bool beginsSwitch(char byte) {
  return byte == '-' || (kWindowsPaths && byte == '/');
}

// Whether a path begins with a drive letter and ":" (Windows only).
constexpr bool hasDriveLetter(std::string_view path) {
  if (!kWindowsPaths || path.size() < 2 || path[1] != ':')
    return false;
  return isAsciiLetter(path[0]);
}

// The position of the last byte in path[0, end) for which isSeparator holds, never the trail
// byte of a double-byte character; npos when there is none.
template <typename Predicate>
constexpr std::size_t lastSeparatorBefore(std::string_view path, std::size_t end,
                                          Predicate isSeparator) {
  std::size_t found = std::string_view::npos;
  if (end > path.size())
    end = path.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (beginsDoubleByteCharacter(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (isSeparator(path[i]))
      found = i;
  }
  return found;
}

// The last directory separator of path by the product's rule, or npos.
constexpr std::size_t lastDirectorySeparator(std::string_view path) {
  return lastSeparatorBefore(path, path.size(), isDirectorySeparator);
}

// The last separator of path as the system reads it, or npos.
constexpr std::size_t lastSystemSeparator(std::string_view path) {
  return lastSeparatorBefore(path, path.size(), isSystemSeparator);
}

// Both rule sets by name, for code that takes the rules as a parameter: the tools pass
// kPathRules, and tests check the Windows rules on any system. The functions above are the
// same rules for this system alone.
enum class PathRules { posix, windows };

inline constexpr PathRules kPathRules = kWindowsPaths ? PathRules::windows : PathRules::posix;

// A Shift-JIS lead byte under the Windows rules; under the POSIX rules there is none.
constexpr bool beginsDoubleByteCharacter(unsigned char byte, PathRules rules) {
  return rules == PathRules::windows &&
         ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

// The number of bytes of the character at text[at]: 2 for a lead byte with a byte after it,
// else 1 (a lead byte at the end of the text stands alone).
constexpr std::size_t characterLength(std::string_view text, std::size_t at, PathRules rules) {
  bool pair = at + 1 < text.size() &&
              beginsDoubleByteCharacter(static_cast<unsigned char>(text[at]), rules);
  return pair ? 2 : 1;
}

// "/" under the POSIX rules, "\" or ":" under the Windows rules.
constexpr bool isDirectorySeparator(char byte, PathRules rules) {
  return rules == PathRules::windows ? byte == '\\' || byte == ':' : byte == '/';
}

// As the system reads a path: under the Windows rules "/" too.
constexpr bool isSystemSeparator(char byte, PathRules rules) {
  return isDirectorySeparator(byte, rules) || (rules == PathRules::windows && byte == '/');
}

// "-" under the POSIX rules, "-" or "/" under the Windows rules.
constexpr bool beginsSwitch(char byte, PathRules rules) {
  return byte == '-' || (rules == PathRules::windows && byte == '/');
}

// A drive letter and ":" at the start of the path (Windows rules only).
constexpr bool hasDriveLetter(std::string_view path, PathRules rules) {
  if (rules != PathRules::windows || path.size() < 2 || path[1] != ':')
    return false;
  return isAsciiLetter(path[0]);
}

// The position of the last single-byte character in path[0, end) for which isWanted holds,
// walking the path from its start a character at a time, so that the trail byte of a
// double-byte character is never taken; npos when there is none.
template <typename Predicate>
constexpr std::size_t lastCharacterBefore(std::string_view path, std::size_t end, PathRules rules,
                                          Predicate isWanted) {
  std::size_t found = std::string_view::npos;
  if (end > path.size())
    end = path.size();
  for (std::size_t i = 0; i < end; i += characterLength(path, i, rules)) {
    if (characterLength(path, i, rules) == 1 && isWanted(path[i]))
      found = i;
  }
  return found;
}

// The last directory separator of path by the product's rule, or npos.
constexpr std::size_t lastDirectorySeparator(std::string_view path, PathRules rules) {
  return lastCharacterBefore(path, path.size(), rules,
                             [rules](char byte) { return isDirectorySeparator(byte, rules); });
}

// The last separator of path as the system reads it, or npos.
constexpr std::size_t lastSystemSeparator(std::string_view path, PathRules rules) {
  return lastCharacterBefore(path, path.size(), rules,
                             [rules](char byte) { return isSystemSeparator(byte, rules); });
}

// Where the file name of path begins: after its last separator as the system reads it (a
// drive prefix "C:" included under the Windows rules); 0 when there is none.
constexpr std::size_t fileNameStart(std::string_view path, PathRules rules = kPathRules) {
  std::size_t separator = lastSystemSeparator(path, rules);
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The file name of path without its directory ("MES00.LOG" of "logs/MES00.LOG").
constexpr std::string_view fileNamePart(std::string_view path, PathRules rules = kPathRules) {
  return path.substr(fileNameStart(path, rules));
}

// The directory of path as the start of a path: up to and including its last separator as
// the system reads it ("C:" of "C:MES00.ALL" under the Windows rules); empty (the current
// directory) when there is none.
constexpr std::string_view directoryPrefix(std::string_view path, PathRules rules = kPathRules) {
  return path.substr(0, fileNameStart(path, rules));
}

// Whether name matches the DOS wildcard pattern under the given rules ("*" any run of
// characters, "?" one character). Characters are compared whole: ASCII letters of single-byte
// characters match in either case, a double-byte character only byte for byte, so a trail
// byte is never folded. directory_search.h's matchesDosWildcard applies kPathRules.
bool matchesDosWildcard(std::string_view pattern, std::string_view name, PathRules rules);

}  // namespace platform
