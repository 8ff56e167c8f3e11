// What markmove says on standard error when it cannot do its work, and its exit statuses.
#pragma once

#include <string>

#include "platform/safe_rewrite.h"

namespace markmove {

// A file cannot be opened, read or written.
inline constexpr int kStatusFileFailed = 1;
// Too few arguments, or a switch other than -M or -R.
inline constexpr int kStatusBadCommandLine = 2;
// The source data does not give a target index for a marked line of the source list.
inline constexpr int kStatusSourceMismatch = 3;

enum class Message {
  Usage,
  UnknownMode,
  CantOpen,
  CantRead,
  CantWrite,
  NoRecord,
  NoTargetIndex,
  OutputIsSource,
};

// Writes "markmove: <text>" and CR LF on standard error; `detail` is a file name or a line
// number, as the message needs.
void report(Message message, const std::string& detail = "");
// A refusal or failure of the safe rewrite: "markmove: <path>: <reason>" and CR LF.
void reportFile(platform::GuardError error, const std::string& path, int systemError = 0);

}  // namespace markmove
