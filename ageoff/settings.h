// The run settings of the ager and how its command line fills them, with the names of the
// files it derives from the log and archive paths.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace ageoff {

enum class Layout { plain, h, m };

// Counts and days are kept wider than the 16 bits of the old program, so that a large number
// on the command line means what it says instead of wrapping (numbers saturate at 2^31 - 1).
struct RunSettings {
  std::string logPath;
  std::string archivePath;
  Layout layout = Layout::plain;
  std::int64_t keepCount = 300;
  std::int64_t days = 30;
  std::int64_t baseDay = 0;    // day number of today, or of option D
  std::int64_t threshold = 0;  // base day minus days; older messages are old
};

inline constexpr std::int64_t kDefaultKeepCount = 300;
inline constexpr std::int64_t kDefaultDays = 30;

// Applies the options in order (a later one overrides an earlier one) on top of the defaults,
// with today as the base day, and computes the threshold. Each option is judged by its first
// character: "M", "H", "d" and a number of days, "D" and a date YY/MM/DD, or else a count.
// What is none of these (a lowercase h, "-d30", a count with other characters, a file name
// given as a third argument) is never read as a count of 0, which would move every message:
// false, with the first such argument in refused.
bool readOptions(std::span<const std::string_view> options, std::int64_t today,
                 RunSettings& settings, std::string_view& refused);

// The paths below are split by the path rules of the system (rules; tests pass either set):
// at "/" on POSIX; at "\", ":" (a drive letter "C:" included) and "/" on Windows, where the
// trail byte 0x5C of a double-byte Shift-JIS character is no separator.

// The work file of the rewrite: the log's file name with its extension (from its last ".")
// replaced by ".TMP", or ".TMP" appended when the name has no "."; a log that is itself
// named *.TMP gets ".TMP" appended to its whole name.
std::string temporaryPathFor(const std::string& logPath,
                             platform::PathRules rules = platform::kPathRules);

// The file name part of the log's temporary path (MES00.TMP for logs/MES00.LOG): the stem of
// the work files of the rewrite, which lie in the directory of the log's real file.
std::string workFileStemFor(const std::string& logPath,
                            platform::PathRules rules = platform::kPathRules);

// The directory of the archive as the start of a path: up to and including its last
// separator ("C:" of C:MES00.ALL on Windows, so that the passage files go beside the archive
// on its drive); empty (the current directory) when it has none.
std::string archiveDirectoryOf(const std::string& archivePath,
                               platform::PathRules rules = platform::kPathRules);

}  // namespace ageoff
