// Windows implementation of the system queries: GetLocalTime, GetModuleFileName, the standard
// descriptors, and file names on standard error.
#include "platform/system.h"

#include <fcntl.h>
#include <io.h>

#include <vector>

#include "platform/file.h"
#include "platform/win32/windows_handles.h"

namespace platform {

void ensureStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (win32::handleOf(descriptor) != INVALID_HANDLE_VALUE)
      continue;
    // The null device takes the missing stream's place.
    int opened = ::_open("NUL", (descriptor == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (opened < 0)
      continue;
    if (opened != descriptor) {
      ::_dup2(opened, descriptor);
      ::_close(opened);
    }
  }
}

CalendarDate today() {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay};
}

std::string ownExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return {};
    if (length < buffer.size())
      return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

bool writeNameToStandardError(std::string_view name) {
  return writeStandardError(name);
}

}  // namespace platform
