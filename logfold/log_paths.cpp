// Splitting log paths and forming file names.
#include "logfold/log_paths.h"

#include "logfold/shift_jis.h"
#include "platform/paths.h"

namespace {

// The offset of the last separator of path ("/"; on Windows "\", ":" and "/"), walking it a
// character at a time so that the trail byte of a double-byte character is never taken for
// one; npos when there is none.
std::size_t lastSeparator(std::string_view path) {
  std::size_t found = std::string_view::npos;
  for (std::size_t at = 0; at < path.size(); at += characterLength(path, at)) {
    if (characterLength(path, at) == 1 && platform::isSystemSeparator(path[at]))
      found = at;
  }
  return found;
}

// The directory without a drive prefix "X:" and without its trailing separators.
std::string_view directoryBody(std::string_view directory) {
  if (platform::hasDriveLetter(directory))
    directory.remove_prefix(2);
  while (!directory.empty() && platform::isSystemSeparator(directory.back()) &&
         lastSeparator(directory) == directory.size() - 1)
    directory.remove_suffix(1);
  return directory;
}

}  // namespace

LogPathParts splitLogPath(std::string_view logPath) {
  LogPathParts parts;
  std::size_t separator = lastSeparator(logPath);
  if (separator == std::string_view::npos) {
    parts.name = std::string(logPath);
  } else {
    parts.directory = std::string(logPath.substr(0, separator + 1));
    parts.name = std::string(logPath.substr(separator + 1));
  }
  // The last directory component, with repeated separators taken as one.
  std::string_view directory = directoryBody(parts.directory);
  std::size_t start = lastSeparator(directory);
  std::string_view component =
      start == std::string_view::npos ? directory : directory.substr(start + 1);
  parts.namesDirectory = !component.empty() && component != "." && component != "..";
  parts.entryPath = parts.namesDirectory ? std::string(component) + "\\" + parts.name : parts.name;
  return parts;
}

std::string makeFileName(std::string_view text, std::string_view extension) {
  std::size_t cr = text.find('\r');
  if (cr != std::string_view::npos)
    text = text.substr(0, cr);
  std::size_t separator = lastSeparator(text);
  std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  std::size_t dot = text.find('.', nameStart);
  std::string name(text.substr(0, dot));
  name += extension;
  return name;
}
