#include "platform/failure_report.h"

#include <cstring>

#include "platform/system.h"

namespace platform {

std::string systemReason(int systemError) {
  return systemError != 0 ? std::string(std::strerror(systemError)) : "unknown error";
}

void reportFailure(std::string_view program, std::string_view subject, std::string_view reason) {
  std::string line;
  line.append(program).append(": ").append(subject).append(": ").append(reason).append("\r\n");
  writeStandardError(line);
}

void reportSystemFailure(std::string_view program, std::string_view path, int systemError) {
  reportFailure(program, path, systemReason(systemError));
}

}  // namespace platform
