// The parts of a log path that logfold works with: the directory that holds the log (and its
// work file), the log's file name, and the entry path DIR\NAME under which the configuration
// file knows the log. Native paths are split at "/" (on Windows at "\", ":" and "/", with a
// drive letter "X:" that is no directory component), walking them a character at a time: a
// trail byte 5C is no separator (see shift_jis.h). The entry path keeps the "\" of the
// configuration file's format, and its directory component keeps its bytes as they are.
#pragma once

#include <string>
#include <string_view>

struct LogPathParts {
  std::string directory;        // up to and including the last separator; empty without one
  std::string name;             // the rest: the file name with its extension
  std::string entryPath;        // last directory component, "\", name; or the name alone
  bool namesDirectory = false;  // false when there is no directory component of its own
};

LogPathParts splitLogPath(std::string_view logPath);

// text up to its first CR, with the extension of its file name (from the first "." of the
// part after the last separator) replaced by extension; without an extension, extension is
// appended. makeFileName("/usr/bin/logfold", ".CFG") is "/usr/bin/logfold.CFG";
// makeFileName("/logs/", "_LOGFOLD.DAT") is "/logs/_LOGFOLD.DAT".
std::string makeFileName(std::string_view text, std::string_view extension);
