// Windows side of the terminal conversion: the console shows the system's code page, so
// nothing is converted and no stream is ever routed.
#include "platform/terminal_text.h"

#include "platform/terminal_route.h"
#include "platform/win32/windows_handles.h"

namespace platform {

void speakToTerminal() {}

void followProgramTerminal() {}

namespace terminal_route {

// Never reached (no descriptor is routed); writes the bytes as they are.
bool writeConverted(int descriptor, std::span<const unsigned char> bytes) {
  HANDLE handle = win32::handleOf(descriptor);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    DWORD wanted =
        static_cast<DWORD>(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
    if (!::WriteFile(handle, bytes.data() + done, wanted, &put, nullptr) || put == 0)
      return false;
    done += put;
  }
  return true;
}

bool writeVerbatim(int descriptor, std::span<const unsigned char> bytes) {
  return writeConverted(descriptor, bytes);
}

}  // namespace terminal_route

}  // namespace platform
