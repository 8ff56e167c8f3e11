// Windows: nothing is mapped, so every reader reads its blocks with File::read. (The logs are
// opened with share modes that keep other programs from cutting them short, so a mapping
// would need no guard there; it is simply not built yet.)
#include "platform/mapped_window.h"

#include <cerrno>

namespace platform {

bool MappedWindow::map(const File&, std::int64_t, std::size_t) {
  errno = ENOSYS;
  return false;
}

void MappedWindow::unmap() {}

bool MappedWindow::intact(const File&) const {
  return true;
}

}  // namespace platform
