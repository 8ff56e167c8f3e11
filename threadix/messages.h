// What threadix says on standard error when a run fails, each line naming the file concerned.
// Besides these, the program writes its usage text on standard output, and the answers to its
// long options (platform/long_options.h).
#pragma once

#include <string>

#include "platform/safe_rewrite.h"

namespace threadix {

// Every failure ends the run with this status.
inline constexpr int kStatusFailed = 1;

enum class Message {
  OutputIsHeaderList,  // the thread list or the data file names the header list
  OutputsAreOneFile,   // the thread list and the data file name one file
  NoHeaderLine,        // detail: the header list
  CannotRead,          // detail: the file that could not be read
  TooManyLines,        // the header list has more lines than a data file can number
  OffsetTooWide,       // an offset of more than eight digits
  WorkFileFailed,      // detail: the work folder; a work file could not be written or read
  DataFileAlreadyNew,  // detail: the data file; the thread list kept its old text
};

// Writes "threadix: ..." and CR LF on standard error.
void report(Message message, const std::string& detail = "");
// A refusal or failure of the safe rewrite, naming the file and the reason.
void reportFile(platform::GuardError error, const std::string& path, int systemError = 0);

}  // namespace threadix
