// The system queries that are the same on every system: the environment and the standard
// streams, which are written through File. The system calls are in posix/system.cpp and
// win32/system.cpp.
#include "platform/system.h"

#include <cstdlib>

#include "platform/file.h"

namespace platform {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A borrowed handle writes as every File does: the whole text, again after an interruption,
// converted for a terminal when the run speaks to one.
bool writeStandardOutput(std::string_view bytes) {
  return File::borrow(1).writeAll(bytes);
}
bool writeStandardError(std::string_view bytes) {
  return File::borrow(2).writeAll(bytes);
}

}  // namespace platform
