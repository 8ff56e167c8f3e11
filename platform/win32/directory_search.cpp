// Windows directory search: FindFirstFile/FindNextFile over every name ("*"), filtered by the
// DOS wildcard matcher, since the system's own matching also matches the 8.3 short names
// ("*.LOG" would find B.LOGX).
#include "platform/directory_search.h"

#include "platform/paths.h"
#include "platform/win32/windows_handles.h"

namespace platform {

namespace {

EntryKind kindOf(const WIN32_FIND_DATAA& found) {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return EntryKind::Directory;
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0)
    return EntryKind::Other;
  return EntryKind::File;
}

std::string everyNameIn(const std::string& directory) {
  if (directory.empty())
    return "*";
  if (isSystemSeparator(directory.back()))
    return directory + "*";
  return directory + kPreferredSeparator + "*";
}

}  // namespace

bool searchDirectory(const std::string& directory, std::string_view pattern,
                     std::vector<DirectoryEntry>& entries) {
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA(everyNameIn(directory).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty directory still has "." and ".."; only a root lists nothing at all.
    bool empty = ::GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!empty)
      win32::setErrnoFromLastError();
    return empty;
  }
  do {
    std::string name = found.cFileName;
    if (matchesDosWildcard(pattern, name))
      entries.push_back({name, kindOf(found)});
  } while (::FindNextFileA(search, &found));
  bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  if (!complete)
    win32::setErrnoFromLastError();
  ::FindClose(search);
  return complete;
}

}  // namespace platform
