// The run of the ager: command line, counting pass, decision, moving pass, rewrite of the log
// and its replacement.
//
// The log is replaced only by renaming a complete, synced work file over it, and only after
// everything moved has been synced to the archive: a failure at any point leaves every message
// in the log or the archive, and the log is either the old or the new file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ageoff {

// arguments excludes the program name; today is the day number of the current date.
// Returns the exit status.
int runAgeoff(std::span<const std::string_view> arguments, std::int64_t today);

// The day number of the machine's local date.
std::int64_t todayDayNumber();

}  // namespace ageoff
