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
  char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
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

}  // namespace platform
