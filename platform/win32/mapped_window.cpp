// Windows: nothing is mapped, so every reader reads its blocks with File::read. (The logs are
// opened with share modes that keep other programs from cutting them short, so a mapping
// would need no guard there; it is simply not built yet.)
#include "platform/mapped_window.h"

#include <cerrno>
#include <utility>

namespace platform {

MappedWindow::MappedWindow(MappedWindow&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      offset_(std::exchange(other.offset_, 0)),
      slot_(std::exchange(other.slot_, -1)) {}

MappedWindow& MappedWindow::operator=(MappedWindow&& other) noexcept {
  if (this != &other) {
    start_ = std::exchange(other.start_, nullptr);
    length_ = std::exchange(other.length_, 0);
    offset_ = std::exchange(other.offset_, 0);
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

bool MappedWindow::map(const File&, std::int64_t, std::size_t) {
  errno = ENOSYS;
  return false;
}

void MappedWindow::unmap() {}

bool MappedWindow::intact(const File&) const {
  return true;
}

}  // namespace platform
