// Inside the POSIX side: writing every byte to a descriptor, for File and for the terminal
// conversion's own writes (which must not be routed through it again).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace platform::posix {

// Writes all size bytes, retrying interrupted and short writes; false when a write failed.
inline bool writeEveryByte(int descriptor, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = ::write(descriptor, bytes + done, size - done);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (put == 0)
      return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace platform::posix
