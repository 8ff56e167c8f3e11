// POSIX implementation of the system queries.
#include "platform/system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/file.h"
#include "platform/terminal_route.h"

namespace platform {

// Gives each closed standard descriptor /dev/null, so that a file opened later cannot land on
// number 0, 1 or 2 and receive text meant for a standard stream.
void ensureStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // Going upwards matters: once the lower numbers are taken, the lowest free one is the
    // descriptor being checked.
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF)
      continue;
    // open returns the lowest free number, which is this one.
    int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor)
      ::close(opened);
  }
}

CalendarDate today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr)
    return {};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string ownExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0)
      return {};
    // readlink cuts a long path silently and adds no terminating zero. A length of 256 in a
    // 256-byte buffer may therefore be a cut path, and the loop retries with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool writeNameToStandardError(std::string_view name) {
  std::span bytes(reinterpret_cast<const unsigned char*>(name.data()), name.size());
  if (terminal_route::routesDescriptor(2))
    return terminal_route::writeVerbatim(2, bytes);
  return File::borrow(2).writeAll(name);
}

}  // namespace platform
