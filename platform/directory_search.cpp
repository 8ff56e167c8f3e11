// POSIX directory search with DOS wildcard matching.
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace platform {

namespace {

unsigned char foldAscii(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Classic glob matching: "*" any run of characters, "?" one character.
bool globMatch(std::string_view pattern, std::string_view name) {
  // starP remembers the latest "*" and starN where the text it covers ends, npos meaning no star
  // yet. On a mismatch that star takes one more character and matching resumes after it: "*.LOG"
  // against "A.B.LOG" first tries the dot after "A", fails at "B", and succeeds once the star
  // covers "A.B".
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || foldAscii(static_cast<unsigned char>(pattern[p])) ==
                                         foldAscii(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

EntryKind kindOf(const std::string& path) {
  struct stat status {};
  // stat follows links, so a link counts as what it points to, and a dangling one ends up as
  // Other.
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

bool matchesDosWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*")
    return true;
  if (globMatch(pattern, name))
    return true;
  // A pattern ending in ".*" also matches a name without an extension ("MES*.*" finds MES00).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    // Drops the ".*" and matches the rest, here "MES*" against "MES00". Names with a dot never get
    // this second try.
    return globMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

// Matches are appended to entries, so what the caller already had there stays.
bool searchDirectory(const std::string& directory, std::string_view pattern,
                     std::vector<DirectoryEntry>& entries) {
  std::unique_ptr<DIR, DirCloser> handle(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!handle)
    return false;
  // An empty directory opens "." but leaves the prefix empty, so stat gets the bare name.
  // Otherwise "logs" becomes "logs/", and a path already ending in a slash is kept.
  std::string prefix = directory.empty() ? std::string() : directory;
  if (!prefix.empty() && prefix.back() != '/')
    prefix.push_back('/');
  while (const dirent* entry = ::readdir(handle.get())) {
    std::string name = entry->d_name;
    // Testing the name first spares a stat call for each entry that does not match.
    if (!matchesDosWildcard(pattern, name))
      continue;
    entries.push_back({name, kindOf(prefix + name)});
  }
  return true;
}

}  // namespace platform
