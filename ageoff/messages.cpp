// Printing the fixed texts and the reasons of failures.
#include "ageoff/messages.h"

#include "platform/failure_report.h"
#include "platform/system.h"

namespace ageoff {

std::string readFailureReason(int systemError) {
  // Zero stands for a read that ended early without a system error, so there is no system reason
  // to quote and a fixed explanation takes its place.
  if (systemError == 0)
    return "could not be read: it was cut short while it was read (another program changed "
           "it); it is as it was";
  return "could not be read: " + platform::systemReason(systemError) + "; it is as it was";
}

void printMessage(std::string_view text, const std::string& path) {
  std::string line(text);
  // With the default empty path the text is followed directly by CR LF, without a trailing space.
  if (!path.empty())
    line += " " + path;
  line += "\r\n";
  // Nothing further can be reported when standard output itself fails.
  platform::writeStandardOutput(line);
}

void reportReason(const std::string& path, std::string_view reason) {
  platform::writeStandardError(std::string(kProgramName) + ": " + path + ": " +
                               std::string(reason) + "\r\n");
}

void reportText(std::string_view text) {
  platform::writeStandardError(std::string(kProgramName) + ": " + std::string(text) + "\r\n");
}

int refuseOption(std::string_view argument) {
  std::string usage;
  // kSynopsis ends its lines in a bare LF; a CR goes in before each one, so "options:\n" becomes
  // "options:\r\n" like the other lines on standard error.
  for (char byte : kSynopsis) {
    if (byte == '\n')
      usage += '\r';
    usage += byte;
  }
  // Nothing is added after usage, because the synopsis already ends with a line end.
  platform::writeStandardError(std::string(kProgramName) + ": " + std::string(argument) + ": " +
                               std::string(kNotAnOptionReason) + "\r\n" + usage);
  return kExitBadOption;
}

void reportGuard(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError(kProgramName, error, path, systemError);
}

}  // namespace ageoff
