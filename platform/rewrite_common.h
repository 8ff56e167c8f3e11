// The parts of the safe rewrite that are the same on every system, for the two system sides
// of safe_rewrite.h only (tools use safe_rewrite.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/safe_rewrite.h"

namespace platform {

inline constexpr std::string_view kWorkSuffix = ".work~";
inline constexpr std::size_t kTagDigits = 16;

// Whether a name has the form "<stem>.<16 lowercase hex digits>.work~" of a work file.
bool isWorkFileName(std::string_view name);

// Whether two stamps are of one file: the same device and the same file number.
bool sameIdentity(const FileStamp& first, const FileStamp& second);

// The path of name in directory; an empty directory or "." is the current one.
std::string joinPath(const std::string& directory, std::string_view name);

// The first step of every commit: the work file is open, named and on the disk. Else the
// replacement is abandoned (when the sync failed) and the reason returned.
GuardError syncWorkFile(Replacement& replacement);

// The end of createScratchFile: file takes descriptor, a new unnamed or soon-deleted file;
// when there is none (-1), the reason from errno: missing when the folder is not there.
GuardError takeScratchFile(File& file, int descriptor);

// Given by each system side for the parts above and in rewrite_common.cpp:

// What the file under a name is now; false (with errno) when the system cannot say.
bool stampOfName(const std::string& path, FileStamp& stamp);
// What an open file is now; false (with errno) when the system cannot say.
bool stampOfFile(const File& file, FileStamp& stamp);
// Creates "<stem>.<tag>.work~" in directory, new and kept from other runs while it is written
// (locked on POSIX; on Windows shared with nobody who would delete it): its descriptor, with
// its path in path; -1 with errno, and path empty, on failure.
int createWorkFile(const std::string& directory, std::string_view stem, std::string& path);
// What a new work file gets before the tool writes into it.
void prepareWorkFile(File& file, const GuardedFile& target);

// Sets up an append session whose file is open on a file of `size` bytes: the write position
// writeAt (the end when -1 or beyond it), and the bytes from there to the end remembered for
// cutBackAppend.
GuardError placeAppend(AppendSession& session, std::int64_t size, std::int64_t writeAt,
                       bool created);

}  // namespace platform
