// Splitting log paths and forming file names.
#include "logfold/log_paths.h"

LogPathParts splitLogPath(std::string_view logPath) {
  LogPathParts parts;
  std::size_t slash = logPath.rfind('/');
  if (slash == std::string_view::npos) {
    parts.name = std::string(logPath);
  } else {
    parts.directory = std::string(logPath.substr(0, slash + 1));
    parts.name = std::string(logPath.substr(slash + 1));
  }
  // The last directory component, with repeated "/" taken as one.
  std::string_view directory = parts.directory;
  while (!directory.empty() && directory.back() == '/') directory.remove_suffix(1);
  std::size_t start = directory.rfind('/');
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
  std::size_t slash = text.rfind('/');
  std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = text.find('.', nameStart);
  std::string name(text.substr(0, dot));
  name += extension;
  return name;
}
