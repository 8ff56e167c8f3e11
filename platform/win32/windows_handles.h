// What the Windows side of the platform layer shares among its files: the system handle
// behind a File's descriptor, and errno values for the system's error codes.
//
// A File keeps a C runtime descriptor (0, 1, 2 for the standard streams, the ones the tools
// borrow); the descriptor only names the Win32 handle, which every read, write, seek and
// sync goes through. The runtime's own text mode is never used: descriptors are binary.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace platform::win32 {

// The handle behind a descriptor; INVALID_HANDLE_VALUE when the descriptor names none.
HANDLE handleOf(int descriptor);
// A descriptor that owns handle (closing the descriptor closes the handle); -1 when the
// runtime has no slot left (the handle is then closed).
int descriptorFor(HANDLE handle, bool readOnly);
// Sets errno from a system error code (GetLastError), so that callers report it as on POSIX.
void setErrnoFrom(DWORD systemError);
void setErrnoFromLastError();

// Opens path with the given access, share mode and disposition, binary, never inherited.
HANDLE openHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags = FILE_ATTRIBUTE_NORMAL);

// Share modes: what other opens of a file the tools allow while they hold it.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace platform::win32
