// The ager's fixed texts on standard output, each followed by CR LF, and the reasons of its
// failures on standard error, each naming the file.
#pragma once

#include <string>
#include <string_view>

#include "platform/safe_rewrite.h"

namespace ageoff {

// Exit statuses: 0 for a completed run (also when nothing was moved or there was nothing to
// do); 1 for too few arguments, a file that cannot be taken on (missing, not a regular file, a
// log with other names, an archive that is the log) or a log the given layout does not fit:
// running again does not help; 2 for an argument that is no option (the usage on standard
// error, as for an unknown long option), and when this attempt failed on the way (reading or
// writing, the lock of another run, a capture in progress, a log that changed): the files are
// as they were, and running again later may succeed.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsageOrOpen = 1;
inline constexpr int kExitInputOutput = 2;
inline constexpr int kExitBadOption = 2;

inline constexpr std::string_view kUsageText = "AGEOFF MES00.LOG MES00.ALL";
// "Error:ファイルがオープンできません" (a file cannot be opened).
inline constexpr std::string_view kOpenErrorText =
    "Error:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1";
// "Error:ファイルに書き込めません" (the file cannot be written), followed by its path.
inline constexpr std::string_view kWriteErrorText =
    "Error:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
    "\x82\xf1";
// "Error:ファイルが読めません" (the file cannot be read), followed by its path.
inline constexpr std::string_view kReadErrorText =
    "Error:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
// "Error:ログ、書庫、作業ファイルは別のファイルにしてください" (the log, the archive and the
// work file must be different files).
inline constexpr std::string_view kSameFileErrorText =
    "Error:\x83\x8d\x83\x4f\x81\x41\x8f\x91\x8c\xc9\x81\x41\x8d\xec\x8b\xc6\x83\x74\x83\x40\x83\x43"
    "\x83\x8b\x82\xcd\x95\xca\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x82\xb5\x82\xc4\x82"
    "\xad"
    "\x82\xbe\x82\xb3\x82\xa2";

inline constexpr std::string_view kProgramName = "ageoff";
inline constexpr std::string_view kVersion = "1.0";
// The answer to --help: the synopsis of the manual page, a line about each option and an
// example; also the usage on standard error when an argument is refused.
inline constexpr std::string_view kSynopsis =
    "usage: ageoff [--dry-run] [--verbose] log archive [option ...]\n"
    "       ageoff --help | --version\n"
    "  moves the oldest messages of log to the end of archive and keeps the newer\n"
    "options:\n"
    "  H              the log has the H layout (default: the plain layout)\n"
    "  M              the log has the M layout\n"
    "  d<days>        move the messages older than so many days (default d30;\n"
    "                 ageoff d30 is logfold T31)\n"
    "  DYY/MM/DD      count the days back from that date, not today (sets d0)\n"
    "  <count>        keep at most so many messages (default 300; 0 moves all)\n"
    "  --dry-run      decide as a real run and say on standard error what it would\n"
    "                 move and save, changing no file\n"
    "  --verbose      say on standard error what the run moved and saved\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "example: ageoff --dry-run MES00.LOG MES00.ALL d30 300\n";
inline constexpr std::string_view kNotAnOptionReason =
    "not an option (H, M, d and a number of days, D and a date YY/MM/DD, or a number of "
    "messages to keep); nothing moved";
inline constexpr std::string_view kArchiveIsLogReason =
    "is the log itself; the archive must be another file";
// Fewer than two arguments: the plain-words line beside the usage line.
inline constexpr std::string_view kNoFilesSubject = "no log and no archive given";
inline constexpr std::string_view kNoFilesReason =
    "ageoff log archive [option ...]; nothing moved (ageoff --help tells more)";
inline constexpr std::string_view kNoArchiveReason =
    "no archive given: ageoff log archive [option ...]; nothing moved (ageoff --help tells more)";
inline constexpr std::string_view kNoWorkFileReason =
    "no work file for its new version could be created beside it; the files are as they were";
inline constexpr std::string_view kCloseFailedReason =
    "closing it failed after the moved messages had been synced to it; the run is complete";
inline constexpr std::string_view kArchiveKeptReason =
    "keeps the messages this run appended, since the log no longer holds them";
inline constexpr std::string_view kCutBackFailedReason =
    "the messages this run appended could not be taken off again; they are also still in the "
    "log";

// "could not be read: <the system's reason>; it is as it was".
std::string readFailureReason(int systemError);

// Prints text, a space and the path when one is given, and CR LF.
void printMessage(std::string_view text, const std::string& path = {});

// Writes "ageoff: <path>: <reason>" and CR LF on standard error.
void reportReason(const std::string& path, std::string_view reason);
// Writes "ageoff: <text>" and CR LF on standard error.
void reportText(std::string_view text);
// An argument that is no option: "ageoff: <argument>: not an option ..." and the synopsis on
// standard error. Returns kExitBadOption.
int refuseOption(std::string_view argument);
// Writes the reason of a refusal or failure of the safe rewrite, naming the file, on standard
// error.
void reportGuard(platform::GuardError error, const std::string& path, int systemError = 0);

}  // namespace ageoff
