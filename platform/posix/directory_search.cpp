// POSIX directory search with DOS wildcard matching.
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace platform {

namespace {

// Follows links, so a link to a directory is a Directory; a dangling link fails stat and becomes
// Other.
EntryKind kindOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return EntryKind::Other;
  if (S_ISREG(status.st_mode))
    return EntryKind::File;
  if (S_ISDIR(status.st_mode))
    return EntryKind::Directory;
  return EntryKind::Other;
}

struct DirCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

// Appends to entries without clearing or sorting them; false means the directory could not be
// opened.
bool searchDirectory(const std::string& directory, std::string_view pattern,
                     std::vector<DirectoryEntry>& entries) {
  // An empty directory opens "." while the prefix below stays empty, so names are looked up
  // relative to the current directory.
  std::unique_ptr<DIR, DirCloser> handle(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!handle)
    return false;
  std::string prefix = directory.empty() ? std::string() : directory;
  if (!prefix.empty() && prefix.back() != '/')
    prefix.push_back('/');
  while (const dirent* entry = ::readdir(handle.get())) {
    // Copied because a later readdir may overwrite the entry.
    std::string name = entry->d_name;
    if (!matchesDosWildcard(pattern, name))
      continue;
    entries.push_back({name, kindOf(prefix + name)});
  }
  return true;
}

}  // namespace platform
