// Windows implementation of the file-system operations.
#include "platform/filesystem.h"

#include <cerrno>

#include "platform/paths.h"
#include "platform/win32/windows_handles.h"

namespace platform {

namespace {

// Yields INVALID_FILE_ATTRIBUTES when the query fails for whatever reason, and sets no errno, so
// the tests built on it answer false without saying why.
DWORD attributesOf(const std::string& path) {
  return ::GetFileAttributesA(path.c_str());
}

bool isRegularAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

// The volume and file index of a named file, read through a handle without any access.
bool identityOf(const std::string& path, FileIdentity& identity) {
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFile open a directory too, so directories can be
  // compared as well as files.
  HANDLE handle = win32::openHandle(path, 0, win32::kShareAll, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION information{};
  bool known = ::GetFileInformationByHandle(handle, &information) != 0;
  ::CloseHandle(handle);
  // Filled even when the query failed, then with zeros, so the result counts only if true is
  // returned.
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return known;
}

}  // namespace

bool pathExists(const std::string& path) {
  return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool isRegularFile(const std::string& path) {
  return isRegularAttributes(attributesOf(path));
}

bool isDirectory(const std::string& path) {
  DWORD attributes = attributesOf(path);
  // The failure value has every bit set, the directory bit included, so without the first test a
  // missing path would pass as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::int64_t fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    win32::setErrnoFromLastError();
    return -1;
  }
  // The low half is unsigned and widens without a sign: high 1 and low 5 give 4294967301.
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool isSameFile(const std::string& first, const std::string& second) {
  FileIdentity one;
  FileIdentity other;
  // Two paths that cannot be opened are not the same file, even if spelled alike.
  return identityOf(first, one) && identityOf(second, other) && one.volume == other.volume &&
         one.indexHigh == other.indexHigh && one.indexLow == other.indexLow;
}

bool removeFile(const std::string& path) {
  if (::DeleteFileA(path.c_str()))
    return true;
  DWORD error = ::GetLastError();
  win32::setErrnoFrom(error);
  // A file already gone counts as removed, though errno is set in that case too.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool renameFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED, a file cannot be moved to another volume.
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  win32::setErrnoFromLastError();
  return false;
}

std::string directoryOf(const std::string& path) {
  std::size_t separator = lastSystemSeparator(path);
  if (separator == std::string::npos)
    return ".";
  // "C:NAME" lives in the current directory of drive C, "\NAME" and "C:\NAME" in a root.
  if (path[separator] == ':' || separator == 0 || (separator == 2 && hasDriveLetter(path)))
    return path.substr(0, separator + 1);
  // The separator is dropped here: "C:\LOGS\A.LOG" gives "C:\LOGS", while "C:\A.LOG" has returned
  // "C:\" above.
  return path.substr(0, separator);
}

}  // namespace platform
