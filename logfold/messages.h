// The fixed texts logfold prints on standard output, and the one function that prints an
// error: the code's text, " err" and CR LF. Also the line on standard error for what logfold
// meant to print and could not (a full disk, say).
#pragma once

#include <string_view>

// The exit statuses of a run. Inside the run flow a step that succeeds or fails says so with
// a bool (true for success); runLogfold turns the outcome into one of these.
inline constexpr int kStatusSuccess = 0;
// A failure, with or without an error text; also the version line of a run without arguments.
inline constexpr int kStatusFailed = 255;
// A run asked for something it cannot do (--dry-run with -W), refused before any file is
// opened: the status of a refused long option.
inline constexpr int kStatusRefusedChoice = 2;

// Error codes of a run; each has one fixed text.
enum ErrorCode : int {
  kOptionError = 0,          // "option err"
  kInputError = 1,           // "input err"
  kInfileError = 2,          // "infile err"
  kFileTitleError = 3,       // "file title err"
  kOutopenError = 4,         // "outopen err"
  kLogfoldoutError = 5,      // "logfoldout err"
  kBakOutError = 6,          // "bak out err"
  kMainOutError = 7,         // "main out err"
  kNoConfigFileError = 8,    // "non .CFGfile err"
  kNoFileError = 9,          // "non file err"
  kNoAllFileError = 10,      // "non ALLfile err"
  kConfigOpenFileError = 11  // ".CFGopenfile err"
};

// The text of a code without " err"; empty for an unknown code.
std::string_view errorText(int code);

// Prints the message of code on standard output.
void reportError(int code);

// Writes bytes on standard output; false when the write failed.
bool printText(std::string_view bytes);

// Writes "logfold: standard output: <what> could not be written: <reason>" and CR LF on
// standard error (what is "the listing", say): a listing, summary or value that did not reach
// its reader is a failure of the run, never a success.
void reportUnwrittenOutput(std::string_view what, int systemError);

// The line end of everything logfold prints and writes.
inline constexpr std::string_view kLineEnd = "\r\n";
