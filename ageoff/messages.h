// The ager's fixed texts on standard output, each followed by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace ageoff {

// Exit statuses: 0 for a completed run (also when nothing was moved), 1 for a wrong command
// line or a file that cannot be opened, 2 when reading or writing a file failed.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsageOrOpen = 1;
inline constexpr int kExitInputOutput = 2;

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

// Prints text, a space and the path when one is given, and CR LF.
void printMessage(std::string_view text, const std::string& path = {});

}  // namespace ageoff
