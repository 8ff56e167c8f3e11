#include "platform/failure_report.h"

#include <cstring>

#include "platform/system.h"
#include "platform/terminal_route.h"

namespace platform {

std::string systemReason(int systemError) {
  return systemError != 0 ? std::string(std::strerror(systemError)) : "unknown error";
}

// One write for the whole line where nothing is converted (so that lines of runs at the same
// time never mix); on a terminal the subject, a file name in the locale's character set, goes
// unconverted between the converted parts.
void reportFailure(std::string_view program, std::string_view subject, std::string_view reason) {
  std::string head = std::string(program) + ": ";
  std::string tail = std::string(": ") + std::string(reason) + "\r\n";
  if (!terminal_route::routesDescriptor(2)) {
    writeStandardError(head + std::string(subject) + tail);
    return;
  }
  writeStandardError(head);
  writeNameToStandardError(subject);
  writeStandardError(tail);
}

void reportSystemFailure(std::string_view program, std::string_view path, int systemError) {
  reportFailure(program, path, systemReason(systemError));
}

}  // namespace platform
