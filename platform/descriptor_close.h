// Inside platform: the one system call that File's common part (file.cpp) needs of each
// system side, closing a descriptor the handle owns. posix/file.cpp and win32/file.cpp define
// it; tools use File::close.
#pragma once

namespace platform {

// Closes descriptor; false (with errno) when the system reports a failure.
bool closeDescriptor(int descriptor);

}  // namespace platform
