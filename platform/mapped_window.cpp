// What a mapped window is on every system: its hand-over from one owner to another. Mapping,
// letting go and the check of the bytes are the system's (posix/, win32/).
#include "platform/mapped_window.h"

#include <utility>

namespace platform {

MappedWindow::MappedWindow(MappedWindow&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      offset_(std::exchange(other.offset_, 0)),
      slot_(std::exchange(other.slot_, -1)) {}

MappedWindow& MappedWindow::operator=(MappedWindow&& other) noexcept {
  if (this != &other) {
    unmap();
    start_ = std::exchange(other.start_, nullptr);
    length_ = std::exchange(other.length_, 0);
    offset_ = std::exchange(other.offset_, 0);
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

}  // namespace platform
