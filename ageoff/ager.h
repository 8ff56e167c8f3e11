// The run of the ager: command line, the check that the layout given fits the log, counting
// pass, decision, moving pass, rewrite of the log and its replacement.
//
// Nothing is read as an option that is none (a lowercase h or "-d30" is refused with the usage,
// never taken for a count of 0), and a log that the layout given does not fit is left alone
// with a failure status: aged as another layout's log it would lose the messages the run skips.
// A log without text is nothing to do: neither file is touched.
//
// The log is locked and watched for a capture in progress from before the counting pass to
// the end of the run, the archive from the moving pass on. The log takes its new version (or
// is deleted) only after everything moved has been synced to the archive, and only while it
// is still exactly what the run read; otherwise what was appended to the archive is cut back.
// A failure at any point leaves every message in the log or the archive, and the log is either
// the old or the new file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ageoff {

// What the run says about its work on standard error: --dry-run decides everything a real run
// decides, touches no file and tells what it would do; --verbose tells what a real run did.
struct ReportOptions {
  bool dryRun = false;
  bool verbose = false;
};

// arguments excludes the program name (and the long options of ReportOptions); today is the
// day number of the current date. Returns the exit status.
int runAgeoff(std::span<const std::string_view> arguments, std::int64_t today,
              const ReportOptions& report = {});

// The day number of the machine's local date.
std::int64_t todayDayNumber();

}  // namespace ageoff
