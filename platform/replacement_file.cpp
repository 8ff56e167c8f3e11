// Writing a file's new version beside it and renaming it into place.
#include "platform/replacement_file.h"

#include "platform/filesystem.h"

namespace platform {

namespace {

// Tries the plain suffix first, then numbers 1 to 99: "a.txt" with ".new" gives "a.txt.new", then
// "a.txt.new1". A failed open moves on to the next name whatever its cause.
bool createWorkFile(ReplacementFile& replacement, std::string_view suffix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = replacement.target + std::string(suffix);
    if (attempt > 0)
      candidate += std::to_string(attempt);
    if (pathExists(candidate))
      continue;
    if (replacement.file.open(candidate, OpenMode::CreateNew)) {
      replacement.workPath = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

bool beginReplacement(ReplacementFile& replacement, const std::string& target,
                      std::string_view suffix) {
  replacement.target = target;
  replacement.workPath.clear();
  replacement.targetExisted = pathExists(target);
  // workPath stays empty on this path, which is how commit and abandon know that there is nothing
  // to rename or remove.
  if (replacement.targetExisted && !isRegularFile(target)) {
    return replacement.file.open(target, OpenMode::CreateTruncate);
  }
  return createWorkFile(replacement, suffix);
}

bool commitReplacement(ReplacementFile& replacement) {
  if (replacement.workPath.empty())
    return replacement.file.close();
  // An old file is only replaced by one that is already on the disk.
  bool done = (!replacement.targetExisted || replacement.file.sync()) && replacement.file.close();
  // The rename runs only after the close succeeded, and after the sync when an old file is at
  // stake. The choice rests on what beginReplacement saw, not on a new look at the target.
  done = done && (replacement.targetExisted ? replaceFile(replacement.workPath, replacement.target)
                                            : renameFile(replacement.workPath, replacement.target));
  // A failed sync skips the close above, so the file is closed here.
  if (!done)
    abandonReplacement(replacement);
  return done;
}

void abandonReplacement(ReplacementFile& replacement) {
  replacement.file.close();
  if (!replacement.workPath.empty())
    removeFile(replacement.workPath);
}

}  // namespace platform
