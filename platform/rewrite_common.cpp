// The safe rewrite's system-free parts: the ends of a guard and a replacement, what makes two
// guards one file, the start of a replacement and of its commit, the work-file name form and
// the append session, which works through File alone.
#include "platform/rewrite_common.h"

#include <cerrno>
#include <span>

#include "platform/filesystem.h"
#include "platform/paths.h"

namespace platform {

// A guard and a replacement end with their owner, whatever the system.
GuardedFile::~GuardedFile() {
  releaseGuard(*this);
}

Replacement::~Replacement() {
  abandonReplacement(*this);
}

// An inode number is unique only within its device, so both must match. Paths are not compared, so
// two hard links to one file count as the same.
bool sameIdentity(const FileStamp& first, const FileStamp& second) {
  return first.device == second.device && first.inode == second.inode;
}

// Two guards on files that do not exist never match, even for the same path, because neither has a
// file to identify.
bool sameFile(const GuardedFile& first, const GuardedFile& second) {
  return first.exists && second.exists && sameIdentity(first.stamp, second.stamp);
}

// The name is looked up at the time of the call, so a path that has come to lead to another file
// since the guard was taken does not match.
bool namesGuardedFile(const std::string& path, const GuardedFile& guard) {
  FileStamp named;
  return guard.exists && stampOfName(path, named) && sameIdentity(named, guard.stamp);
}

bool isGuardedFile(const File& file, const GuardedFile& guard) {
  FileStamp stamp;
  return guard.exists && file.isOpen() && stampOfFile(file, stamp) &&
         sameIdentity(stamp, guard.stamp);
}

// "." adds no prefix, so "." and "a" give "a"; a directory already ending in a separator gets no
// second one, so "/" and "a" give "/a".
std::string joinPath(const std::string& directory, std::string_view name) {
  if (directory.empty() || directory == ".")
    return std::string(name);
  if (isSystemSeparator(directory.back()))
    return directory + std::string(name);
  return directory + kPreferredSeparator + std::string(name);
}

// Abandoning first lets one object be used again without leaving its earlier work file behind. The
// stale files are swept before the new one exists, and the work file goes into the directory of
// the real path, so the later rename stays within one directory.
GuardError beginReplacement(Replacement& replacement, GuardedFile& target, std::string_view stem) {
  abandonReplacement(replacement);
  std::string directory = directoryOf(target.realPath);
  sweepStaleWorkFiles(directory);
  int descriptor = createWorkFile(directory, stem, replacement.workPath);
  if (descriptor < 0) {
    replacement.systemError = errno;
    return GuardError::cannotOpen;
  }
  // From here the File owns the descriptor and closes it.
  replacement.file = File::adopt(descriptor);
  prepareWorkFile(replacement.file, target);
  return GuardError::none;
}

GuardError syncWorkFile(Replacement& replacement) {
  if (!replacement.file.isOpen() || replacement.workPath.empty())
    return GuardError::commitFailed;
  if (!replacement.file.sync()) {
    // errno is saved before the abandon, whose own system calls may change it.
    replacement.systemError = errno;
    abandonReplacement(replacement);
    return GuardError::writeFailed;
  }
  return GuardError::none;
}

// The caller must pass the descriptor on at once: on failure errno still has to be the one its
// open left.
GuardError takeScratchFile(File& file, int descriptor) {
  if (descriptor < 0)
    return errno == ENOENT || errno == ENOTDIR ? GuardError::missing : GuardError::cannotOpen;
  file = File::adopt(descriptor);
  return GuardError::none;
}

bool isWorkFileName(std::string_view name) {
  // The name must be longer than dot, tag and suffix together, so at least one character stands
  // before the dot. This also keeps the subtractions below from wrapping around.
  if (name.size() <= kWorkSuffix.size() + kTagDigits + 1 || !name.ends_with(kWorkSuffix))
    return false;
  std::string_view tag = name.substr(name.size() - kWorkSuffix.size() - kTagDigits, kTagDigits);
  if (name[name.size() - kWorkSuffix.size() - kTagDigits - 1] != '.')
    return false;
  return tag.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Positions the session and saves the bytes the append will overwrite. With size 100 and writeAt
// 90, the last 10 bytes are kept; a writeAt of -1 or 120 becomes 100 and nothing needs saving.
GuardError placeAppend(AppendSession& session, std::int64_t size, std::int64_t writeAt,
                       bool created) {
  if (writeAt < 0 || writeAt > size)
    writeAt = size;
  std::int64_t tail = size - writeAt;
  // cutBackAppend can restore only what fits in this buffer, so a longer tail is refused before
  // anything is written.
  if (tail > static_cast<std::int64_t>(session.overwritten.size())) {
    session.systemError = EINVAL;
    return GuardError::writeFailed;
  }
  session.writeAt = writeAt;
  session.overwrittenCount = static_cast<std::size_t>(tail);
  File& file = session.file;
  if (tail > 0 &&
      (file.seek(writeAt, SeekFrom::Start) != writeAt ||
       file.read(std::span(session.overwritten.data(), session.overwrittenCount)) != tail)) {
    session.systemError = errno;
    return GuardError::cannotOpen;
  }
  // Reading the tail moved the position to the end, so it is set back for the first write.
  if (file.seek(writeAt, SeekFrom::Start) != writeAt) {
    session.systemError = errno;
    return GuardError::cannotOpen;
  }
  session.created = created;
  session.active = true;
  return GuardError::none;
}

// The session stays active after the sync, so cutBackAppend can still undo the append until
// closeAppend.
GuardError finishAppend(AppendSession& session) {
  if (!session.active || !session.file.sync()) {
    session.systemError = errno;
    return GuardError::writeFailed;
  }
  return GuardError::none;
}

// Cuts the file at writeAt and writes the saved tail back: in the case of 100 and 90, down to 90
// bytes, then up to 100 again. The chain stops at the first step that fails.
GuardError cutBackAppend(AppendSession& session) {
  if (!session.active)
    return GuardError::none;
  File& file = session.file;
  bool restored = file.truncate(session.writeAt) &&
                  file.seek(session.writeAt, SeekFrom::Start) == session.writeAt &&
                  file.writeAll(std::span<const unsigned char>(session.overwritten.data(),
                                                               session.overwrittenCount)) &&
                  file.sync();
  if (!restored)
    session.systemError = errno;
  session.active = false;
  file.close();
  return restored ? GuardError::none : GuardError::writeFailed;
}

// Ends the chance to undo: with active cleared, even when the close fails, a later cutBackAppend
// does nothing.
GuardError closeAppend(AppendSession& session) {
  session.active = false;
  if (!session.file.close()) {
    session.systemError = errno;
    return GuardError::writeFailed;
  }
  return GuardError::none;
}

}  // namespace platform
