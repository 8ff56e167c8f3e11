// What the file handle is on every system: ownership of its descriptor, moves, closing, and
// the string form of writeAll. The system calls are in posix/file.cpp and win32/file.cpp.
#include "platform/file.h"

#include <utility>

#include "platform/descriptor_close.h"

namespace platform {

File::~File() {
  close();
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      owned_(std::exchange(other.owned_, false)),
      writebackEvery_(std::exchange(other.writebackEvery_, 0)),
      writtenSinceWriteback_(std::exchange(other.writtenSinceWriteback_, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    owned_ = std::exchange(other.owned_, false);
    writebackEvery_ = std::exchange(other.writebackEvery_, 0);
    writtenSinceWriteback_ = std::exchange(other.writtenSinceWriteback_, 0);
  }
  return *this;
}

File File::adopt(int descriptor) {
  File file;
  file.descriptor_ = descriptor;
  file.owned_ = descriptor >= 0;
  return file;
}

File File::borrow(int descriptor) {
  File file;
  file.descriptor_ = descriptor;
  file.owned_ = false;
  return file;
}

// A borrowed descriptor stays open for its owner.
bool File::close() {
  if (descriptor_ < 0)
    return true;
  int descriptor = std::exchange(descriptor_, -1);
  bool owned = std::exchange(owned_, false);
  if (!owned)
    return true;
  return closeDescriptor(descriptor);
}

bool File::writeAll(std::string_view bytes) {
  return writeAll(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

}  // namespace platform
