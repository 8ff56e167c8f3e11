// The one way the tools change a file they did not create in this run: a log, an archive, a
// configuration file, a list.
//
// A run first guards every such file: it opens it, refuses what is not a regular file, takes
// an exclusive lock that other runs of the suite wait for (a few seconds at most), and for a
// log makes sure no other program has it open for writing (a capture in progress). The guard
// is held from the first read to the last commit. Before anything changes, and again right
// before the commit, the run checks that the file is still the one it read: same file, same
// size and time, nobody opened it for writing meanwhile. Otherwise nothing is changed.
//
// A new version goes to a work file beside the file's real location (behind a symbolic link,
// the link stays): created new under a name unique to the run, with the old file's permission
// bits, owner and group, synced before it takes the old name in one step. Work files that a
// killed run left are recognised by their name and their missing lock, and removed.
//
// An append remembers where it started and the bytes it overwrote, and can cut the file back
// to exactly what it was when a later step of the run fails.
//
// Every operation returns a GuardError; none aborts or throws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

enum class GuardError {
  none,
  missing,       // the file does not exist
  cannotOpen,    // it exists but cannot be opened (permissions, say)
  cannotLock,    // the system refused the lock
  notRegular,    // a device, FIFO, socket or directory
  hardLinked,    // it has other names, which a replacement would leave with the old text
  busy,          // another run holds its lock
  beingWritten,  // another program has it open for writing
  changed,       // it is no longer what this run read (size, time or file)
  writeFailed,   // a write, sync or truncation failed
  commitFailed,  // the new version could not take the old name
};

// Why a guarded change was refused or failed, in plain words and without the path ("" for
// none).
std::string guardReason(GuardError error, int systemError = 0);
// "<path>: <reason>" for the person at the terminal, without a line end.
std::string describeGuardError(GuardError error, const std::string& path, int systemError = 0);
// Writes "<program>: <path>: <reason>" and a line end on standard error.
void reportGuardError(std::string_view program, GuardError error, const std::string& path,
                      int systemError = 0);

// What a file was when the run guarded it.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::uint32_t mode = 0;  // permission bits
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 0;
};

enum class GuardUse {
  Replace,  // the run writes a new version and gives it the file's name (refuses hard links)
  Append,   // the run appends to the file; a missing file is created
};

struct GuardOptions {
  GuardUse use = GuardUse::Replace;
  // For a log: no other program may have it open for writing, now or until the commit.
  bool watchWriters = false;
  // Replace only: a missing file is no error (an output written for the first time); the guard
  // then holds no lock and `exists` is false.
  bool mayBeMissing = false;
};

struct GuardedFile {
  std::string path;      // as the user gave it
  std::string realPath;  // the file behind any symbolic links: what is replaced or appended to
  GuardOptions options;
  bool exists = false;
  bool created = false;  // Append: this run created the file
  FileStamp stamp;
  File handle;  // read only; holds the lock and the watch for writers
  bool leased = false;
  int systemError = 0;  // errno of the last failure, for describeGuardError
  GuardedFile() = default;
  ~GuardedFile();
  GuardedFile(const GuardedFile&) = delete;
  GuardedFile& operator=(const GuardedFile&) = delete;
};

// Opens, checks and locks path. On failure the guard holds nothing.
GuardError guardFile(GuardedFile& guard, const std::string& path, const GuardOptions& options);
// Whether the file is still exactly what the run guarded: none, beingWritten or changed.
GuardError checkUnchanged(GuardedFile& guard);
// Lets go of the lock and the watch; a file this run created for an append and left empty is
// removed again.
void releaseGuard(GuardedFile& guard);

// True when both guards hold one file (by device and inode, through links and spellings).
bool sameFile(const GuardedFile& first, const GuardedFile& second);
// True when path names an existing file that the guard holds.
bool namesGuardedFile(const std::string& path, const GuardedFile& guard);
// True when an open file is the one the guard holds (an input opened before the guard, which
// may have waited while another run replaced the file).
bool isGuardedFile(const File& file, const GuardedFile& guard);

// A new version of a guarded file (or of a missing output), written beside its real location.
struct Replacement {
  std::string workPath;
  File file;   // where the new content goes
  File watch;  // during the commit of a log: the new version, leased
  int systemError = 0;
  Replacement() = default;
  ~Replacement();  // abandons a replacement that was not committed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
};

// Creates the work file "<stem>.<16 hex digits>.work~" in the target's real directory, with
// the target's permission bits, owner and group. Work files of killed runs there are removed
// first.
GuardError beginReplacement(Replacement& replacement, GuardedFile& target, std::string_view stem);
// Syncs and closes the work file, checks that the target is unchanged, and gives the work file
// the target's name in one step. On any failure the work file is removed and the target stays
// as it was.
GuardError commitReplacement(Replacement& replacement, GuardedFile& target);
// Closes and removes the work file; the target stays as it was.
void abandonReplacement(Replacement& replacement);

// Deletes a guarded file once it is unchanged (a log whose every message went to the
// archive). A program that opened it meanwhile keeps it: the removal is then undone.
GuardError removeGuardedFile(GuardedFile& guard);

// Text appended to a guarded file, which can be taken off again.
struct AppendSession {
  File file;  // positioned where the new text goes
  std::int64_t writeAt = 0;
  std::array<unsigned char, 8> overwritten{};  // the old bytes from writeAt to the old end
  std::size_t overwrittenCount = 0;
  bool created = false;
  bool active = false;
  int systemError = 0;
};

// Opens the guarded file for appending at writeAt (its end when -1). Bytes from writeAt to
// the end (at most 8: an end-of-file mark) are remembered, to be put back by cutBackAppend.
GuardError beginAppend(AppendSession& session, GuardedFile& target, std::int64_t writeAt = -1);
// Syncs what was appended; the session stays open so that a later failure can still cut back.
GuardError finishAppend(AppendSession& session);
// Makes the file what it was before beginAppend (a file this run created is emptied and left
// to releaseGuard, which removes it).
GuardError cutBackAppend(AppendSession& session);
// Closes the file; the appended text stays.
GuardError closeAppend(AppendSession& session);

// A read-write file of the run's own, with no name that outlives it (threadix's work files):
// nothing is left behind however the run ends.
GuardError createScratchFile(File& file, const std::string& directory);

// Opens an input for reading, refusing what is not a regular file (a FIFO would block, a
// device never ends).
GuardError openRegularInput(File& file, const std::string& path, int* systemError = nullptr);

// Removes the work files that killed runs left in directory: names of the work-file form
// whose file no run holds any more.
void sweepStaleWorkFiles(const std::string& directory);

}  // namespace platform
