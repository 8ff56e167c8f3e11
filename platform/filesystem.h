// Operations on names in the file system: exists, size, delete, rename.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

bool pathExists(const std::string& path);
// A regular file, or a link to one.
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
// Length in bytes of the file at path, or -1.
std::int64_t fileSize(const std::string& path);
// True when both paths name one existing file (the same device and inode), such as a file and
// a link to it, or two spellings of one path.
bool isSameFile(const std::string& first, const std::string& second);
// Deletes a file; true when it is gone afterwards (also when it never existed).
bool removeFile(const std::string& path);
// Renames in one step; an existing file under `to` is replaced.
bool renameFile(const std::string& from, const std::string& to);
// The directory part of a path as the system sees it: up to its last "/", or "." without one.
std::string directoryOf(const std::string& path);

}  // namespace platform
