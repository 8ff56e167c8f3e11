// Directory search with the wildcard rules of the DOS file system the logs come from.
//
// "*.*" matches every name (also one without a dot), "*.LOG" the names whose extension is
// LOG, "?" any one character; ASCII letters match in either case. Names are returned whole,
// in the order the directory holds them, never cut to the 8.3 lengths of the old system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class EntryKind { File, Directory, Other };

struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;  // File: a regular file or a link to one
};

bool matchesDosWildcard(std::string_view pattern, std::string_view name);

// Every entry of directory whose name matches pattern, "." and ".." included as the directory
// lists them. False when the directory cannot be read; entries then holds what was found.
bool searchDirectory(const std::string& directory, std::string_view pattern,
                     std::vector<DirectoryEntry>& entries);

}  // namespace platform
