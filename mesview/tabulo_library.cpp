/*
 * Finds and loads the shared library on first use, then runs its entry with the current directory
 * and descriptor 2 switched for the length of one call. Two guard objects make the switches and
 * undo them in their destructors, so early returns also put things back. Both settings belong to
 * the whole process, so other threads see them too while a call runs.
 */
#include "mesview/tabulo_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"

namespace mesview {

namespace {

constexpr const char* kLibraryName = "libtabulo32.so";

// Descriptor 2 pointed at a scratch file for the life of the object, then put back.
class StandardErrorCapture {
 public:
  // Capturing is optional: when a step fails, active_ stays false, standard error stays where it
  // was, and finish gives an empty text.
  explicit StandardErrorCapture(const std::string& directory) {
    if (platform::createScratchFile(scratch_, directory) != platform::GuardError::none)
      return;
    saved_ = ::dup(2);
    if (saved_ < 0)
      return;
    // dup2 returns the target descriptor on success, hence the comparison with 2.
    active_ = ::dup2(scratch_.descriptor(), 2) == 2;
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
  ~StandardErrorCapture() { restore(); }

  // Puts standard error back and gives what was written meanwhile.
  std::string finish() {
    restore();
    std::string text;
    // Descriptor 2 was a duplicate of the scratch descriptor and shared its file offset, so
    // writing left the offset behind the text. Reading has to go back to the start first.
    if (!scratch_.isOpen() || scratch_.seek(0, platform::SeekFrom::Start) != 0)
      return text;
    unsigned char chunk[4096];
    std::int64_t got = 0;
    // The size is tested before each read, so the text can pass 65536 bytes by less than one
    // chunk. End of file and a read error both end the loop.
    while (text.size() < 65536 && (got = scratch_.read(std::span<unsigned char>(chunk))) > 0)
      text.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
    return text;
  }

 private:
  // Runs twice when finish was called, the second time from the destructor; resetting both members
  // makes that second run do nothing.
  void restore() {
    if (active_)
      ::dup2(saved_, 2);
    active_ = false;
    if (saved_ >= 0)
      ::close(saved_);
    saved_ = -1;
  }
  platform::File scratch_;
  int saved_ = -1;
  bool active_ = false;
};

// The current directory changed for the life of the object, then put back.
class DirectoryChange {
 public:
  explicit DirectoryChange(const std::string& directory) {
    // An open descriptor leads back to the old directory even if it is renamed meanwhile.
    saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    changed_ = saved_ >= 0 && ::chdir(directory.c_str()) == 0;
  }
  DirectoryChange(const DirectoryChange&) = delete;
  DirectoryChange& operator=(const DirectoryChange&) = delete;
  ~DirectoryChange() {
    if (changed_ && ::fchdir(saved_) != 0) {
      // The old directory is gone; every path the program uses later is absolute.
    }
    if (saved_ >= 0)
      ::close(saved_);
  }
  bool changed() const { return changed_; }

 private:
  int saved_ = -1;
  bool changed_ = false;
};

}  // namespace

std::vector<std::string> tabuloCandidates(const std::string& executableDirectory) {
  std::vector<std::string> candidates;
  if (!executableDirectory.empty()) {
    candidates.push_back(executableDirectory + "/" + kLibraryName);
    candidates.push_back(executableDirectory + "/../lib/" + kLibraryName);
  }
  candidates.push_back(kLibraryName);
  return candidates;
}

TabuloLibrary::~TabuloLibrary() {
  if (handle_ != nullptr)
    ::dlclose(handle_);
}

bool TabuloLibrary::load() {
  // entry_ is set only on success, so a failed load is tried afresh at the next call.
  if (entry_ != nullptr)
    return true;
  std::string own = platform::ownExecutablePath();
  std::string directory = own.empty() ? std::string() : platform::directoryOf(own);
  std::string lastError = "not found";
  for (const std::string& candidate : tabuloCandidates(directory)) {
    // A bare name is searched for by the loader, so its existence cannot be tested here.
    if (candidate.find('/') != std::string::npos && !platform::pathExists(candidate))
      continue;
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = ::dlerror();
      // The text is copied at once, because a later dl call may overwrite dlerror's buffer.
      lastError = reason == nullptr ? "cannot be loaded" : reason;
      continue;
    }
    void* symbol = ::dlsym(handle, "TABULO");
    if (symbol == nullptr) {
      // A library lacking the entry is closed again and the search goes on with the next
      // candidate.
      lastError = candidate + " has no entry TABULO";
      ::dlclose(handle);
      continue;
    }
    handle_ = handle;
    entry_ = reinterpret_cast<Entry>(symbol);
    path_ = candidate;
    return true;
  }
  error_ = std::string(kLibraryName) + ": " + lastError;
  return false;
}

int TabuloLibrary::call(const std::string& command, const std::string& workDirectory,
                        std::string& messages) {
  messages.clear();
  if (!load())
    return -1;
  DirectoryChange change(workDirectory);
  if (!change.changed()) {
    error_ = workDirectory + ": " + std::strerror(errno);
    return -1;
  }
  StandardErrorCapture capture(workDirectory);
  int code = entry_(command.c_str());
  // Standard error is back in place from here on; the directory follows when change goes out of
  // scope.
  messages = capture.finish();
  return code;
}

}  // namespace mesview
