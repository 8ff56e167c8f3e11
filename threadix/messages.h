// What threadix says on standard error when a run fails: one line for each failure, naming the
// file concerned and the reason (the system's, where a call of the system failed). Besides
// these, the program writes its usage text on standard output, and the answers to its long
// options (platform/long_options.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/safe_rewrite.h"

namespace threadix {

// The exit statuses: a run that wrote its outputs ends with kStatusSuccess, every failure with
// kStatusFailed (the long options answer with platform/long_options.h's statuses).
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusFailed = 1;

enum class Message {
  OutputIsHeaderList,  // the thread list or the data file names the header list
  OutputsAreOneFile,   // the thread list and the data file name one file
  TooManyLines,        // detail: the header list; more lines than a data file can number
  OffsetTooWide,       // detail: the header list; an offset of more than eight digits
  DataFileAlreadyNew,  // detail: the data file; the thread list kept its old text
};

// Writes "threadix: ..." and CR LF on standard error.
void report(Message message, const std::string& detail = "");
// A refusal or failure of the safe rewrite, naming the file and the reason.
void reportFile(platform::GuardError error, const std::string& path, int systemError = 0);
// A file the system could not open: "threadix: <path>: <the system's reason>".
void reportSystem(const std::string& path, int systemError);
// "threadix: <path>: cannot be read: <the system's reason>".
void reportCannotRead(const std::string& path, int systemError);
// A work file of the work folder that could not be created, written or read:
// "threadix: work folder <directory>: <the system's reason>".
void reportWorkFolder(const std::string& directory, int systemError);
// A header list without a header line where one must be: "threadix: <path>: not a header
// list (...)", with the first bytes of the file as evidence (`beginning`, read from its start;
// empty for an empty file).
void reportNotAHeaderList(const std::string& path, const std::string& beginning);
// A wrong number of arguments (after the switch); the usage text is on standard output.
void reportArgumentCount(std::size_t count);

}  // namespace threadix
