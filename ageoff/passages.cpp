// Passage extraction into ".NPB" files, and their safe names.
#include "ageoff/passages.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/safe_rewrite.h"

namespace ageoff {

namespace {

// Bytes that would leave the archive's directory or put a control byte into a name; on
// Windows also the bytes no file name may hold there (":" would name a stream of another
// file).
bool isUnsafeNameByte(unsigned char byte, platform::PathRules rules) {
  if (byte < 0x20 || byte == 0x7f || byte == '/' || byte == '\\')
    return true;
  return rules == platform::PathRules::windows &&
         std::string_view(":*?\"<>|").find(static_cast<char>(byte)) != std::string_view::npos;
}

// Whether the text ends in a lead byte without its trail byte (a key cut inside a double-byte
// character, on Windows): that byte would pair with the "." of ".NPB".
bool endsInsideACharacter(std::string_view text, platform::PathRules rules) {
  std::size_t last = 0;
  for (std::size_t at = 0; at < text.size(); at += platform::characterLength(text, at, rules))
    last = at;
  return !text.empty() && last + 1 == text.size() &&
         platform::beginsDoubleByteCharacter(static_cast<unsigned char>(text[last]), rules);
}

std::string safeKeyText(const MessageKey& key, platform::PathRules rules) {
  std::string text(reinterpret_cast<const char*>(key.bytes.data()), key.length);
  bool cutCharacter = endsInsideACharacter(text, rules);
  for (char& byte : text) {
    if (isUnsafeNameByte(static_cast<unsigned char>(byte), rules))
      byte = kNameReplacement;
  }
  // Any run of two or more dots goes, so that no part of a name can read as "..", also not
  // with the dot of ".NPB" that follows the key.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '.' && text[i + 1] == '.') {
      text[i] = kNameReplacement;
      text[i + 1] = kNameReplacement;
    }
  }
  if (!text.empty() && (text.back() == '.' || cutCharacter))
    text.back() = kNameReplacement;
  return text;
}

std::string_view textOf(std::span<const unsigned char> line) {
  return {reinterpret_cast<const char*>(line.data()), line.size()};
}

constexpr std::size_t kCompareBlockBytes = 64 * 1024;
constexpr std::string_view kPassageExtension = ".NPB";

void failPassage(PassageState& state, const std::string& path, int systemError) {
  state.writeFailed = true;
  state.failedPath = path;
  state.failedError = systemError;
}

// The open passage file could not be written or closed: it is removed, and the run says so.
void abandonPassage(PassageState& state, int systemError) {
  state.file.close();
  platform::removeFile(state.path);
  state.open = false;
  failPassage(state, state.path, systemError);
}

constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kHashFactor = 0x100000001b3ULL;

// FNV-1a over the bytes, continuing from hash.
std::uint64_t hashOf(std::uint64_t hash, std::string_view bytes) {
  for (char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= kHashFactor;
  }
  return hash;
}

const PlannedPassage* plannedAt(const PassageState& state, const std::string& path) {
  for (const PlannedPassage& passage : state.planned) {
    if (passage.path == path)
      return &passage;
  }
  return nullptr;
}

// The errno a real run's creation of a file in the archive's directory would meet when that
// directory is missing or no directory (0 when it is one). A dry run asks this instead of
// creating the file.
int creationErrorIn(const std::string& archiveDirectory) {
  std::string directory = archiveDirectory.empty() ? "." : archiveDirectory;
  if (platform::isDirectory(directory))
    return 0;
  // "arc/" names no file when arc is one; "arc" does.
  if (directory.size() > 1 && platform::isSystemSeparator(directory.back()))
    directory.pop_back();
  return platform::pathExists(directory) ? ENOTDIR : ENOENT;
}

// Takes the name for the passage: a real run creates the file new, a dry run finds the name
// free. EEXIST in systemError when the name is taken.
bool claimName(PassageState& state, const std::string& path, int& systemError) {
  if (!state.dryRun) {
    errno = 0;
    bool created = state.file.open(path, platform::OpenMode::CreateNew);
    systemError = created ? 0 : errno;
    return created;
  }
  if (platform::pathExists(path) || plannedAt(state, path) != nullptr) {
    systemError = EEXIST;
    return false;
  }
  systemError = creationErrorIn(state.archiveDirectory);
  return systemError == 0;
}

// Creates the passage's file under the first free one of its names; a name that exists is
// never opened. False (and the failure recorded) when no name could be had.
bool openPassage(PassageState& state, std::int64_t blockNumber, const MessageKey& key) {
  std::string firstPath = state.archiveDirectory + passageFileName(blockNumber, key);
  for (int copy = 1; copy <= kMaxPassageCopies; ++copy) {
    std::string path = passageCopyPath(firstPath, copy);
    int systemError = 0;
    if (claimName(state, path, systemError)) {
      state.path = path;
      state.firstPath = firstPath;
      state.copy = copy;
      state.open = true;
      state.textBytes = 0;
      state.textHash = kHashStart;
      return true;
    }
    if (systemError != EEXIST) {
      failPassage(state, path, systemError);
      return false;
    }
  }
  failPassage(state, firstPath, EEXIST);
  return false;
}

// Adds text to the open passage: written to its file, or (a dry run) only measured.
bool addPassageText(PassageState& state, std::string_view text) {
  state.textBytes += text.size();
  state.textHash = hashOf(state.textHash, text);
  if (state.dryRun)
    return true;
  errno = 0;
  return state.file.writeAll(text);
}

// Whether two files hold the same bytes; read a block at a time. A file that cannot be read,
// or is no regular file (a FIFO under a passage's name is never waited for), counts as
// different.
bool sameContent(const std::string& firstPath, const std::string& secondPath) {
  platform::File first;
  platform::File second;
  if (platform::openRegularInput(first, firstPath) != platform::GuardError::none ||
      platform::openRegularInput(second, secondPath) != platform::GuardError::none ||
      first.size() != second.size())
    return false;
  std::vector<unsigned char> firstBlock(kCompareBlockBytes);
  std::vector<unsigned char> secondBlock(kCompareBlockBytes);
  for (;;) {
    std::int64_t firstGot = first.read(firstBlock);
    std::int64_t secondGot = second.read(secondBlock);
    if (firstGot < 0 || firstGot != secondGot)
      return false;
    if (firstGot == 0)
      return true;
    if (std::memcmp(firstBlock.data(), secondBlock.data(), static_cast<std::size_t>(firstGot)) != 0)
      return false;
  }
}

// The length and hash of a file's bytes; false when it cannot be read or is no regular file.
bool measureFile(const std::string& path, std::uint64_t& bytes, std::uint64_t& hash) {
  platform::File file;
  if (platform::openRegularInput(file, path) != platform::GuardError::none)
    return false;
  std::vector<unsigned char> block(kCompareBlockBytes);
  bytes = 0;
  hash = kHashStart;
  for (;;) {
    std::int64_t got = file.read(block);
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    bytes += static_cast<std::uint64_t>(got);
    hash = hashOf(hash, std::string_view(reinterpret_cast<const char*>(block.data()),
                                         static_cast<std::size_t>(got)));
  }
}

// A dry run's test whether the open passage's text is that of the file (or planned file)
// under path: the same length and hash.
bool holdsTheOpenText(const PassageState& state, const std::string& path) {
  if (const PlannedPassage* planned = plannedAt(state, path))
    return planned->bytes == state.textBytes && planned->hash == state.textHash;
  if (platform::fileSize(path) != static_cast<std::int64_t>(state.textBytes))
    return false;
  std::uint64_t bytes = 0;
  std::uint64_t hash = 0;
  return measureFile(path, bytes, hash) && bytes == state.textBytes && hash == state.textHash;
}

// A passage saved under a further name that holds exactly the text of one of its names before
// it was saved already (by an earlier run over the same log, or from a second capture of its
// message).
bool repeatsASavedPassage(const PassageState& state) {
  for (int copy = 1; copy < state.copy; ++copy) {
    std::string earlier = passageCopyPath(state.firstPath, copy);
    if (state.dryRun ? holdsTheOpenText(state, earlier) : sameContent(earlier, state.path))
      return true;
  }
  return false;
}

void countSaved(PassageState& state) {
  ++state.saved;
  if (state.savedPaths.size() < kListedPassages)
    state.savedPaths.push_back(state.path);
  if (state.dryRun)
    state.planned.push_back({state.path, state.textBytes, state.textHash});
}

void closePassage(PassageState& state) {
  errno = 0;
  if (!state.dryRun && !state.file.close()) {
    abandonPassage(state, errno);
    return;
  }
  state.open = false;
  // The file is this run's own: removing a repeated copy touches nothing of the user's. Should
  // the removal fail, the repeated copy stays beside the first, which loses nothing.
  if (!repeatsASavedPassage(state)) {
    countSaved(state);
    return;
  }
  if (!state.dryRun)
    platform::removeFile(state.path);
}

}  // namespace

std::string passageFileName(std::int64_t blockNumber, const MessageKey& key,
                            platform::PathRules rules) {
  std::int64_t number = ((blockNumber % 256) + 256) % 256;
  return std::to_string(number) + safeKeyText(key, rules) + std::string(kPassageExtension);
}

std::string passageCopyPath(const std::string& firstPath, int copy) {
  if (copy <= 1)
    return firstPath;
  std::string stem = firstPath.substr(0, firstPath.size() - kPassageExtension.size());
  return stem + "-" + std::to_string(copy) + std::string(kPassageExtension);
}

std::string passageFailureReason(int systemError) {
  std::string cause = systemError == EEXIST ? "every name made from it up to -" +
                                                  std::to_string(kMaxPassageCopies) + " is taken"
                                            : std::string(std::strerror(systemError));
  if (systemError == 0)
    cause = "the system gave no reason";
  return "the marked passage could not be saved (" + cause +
         "); nothing moved, the log and the archive are as they were";
}

void extractPassage(PassageState& state, std::span<const unsigned char> line,
                    std::int64_t blockNumber, const MessageKey& key) {
  if (state.writeFailed)
    return;
  std::string_view text = textOf(line);
  std::size_t textStart = 0;
  if (!state.open) {
    std::size_t marker = text.find(kPassageStart);
    if (marker == std::string_view::npos || !openPassage(state, blockNumber, key))
      return;
    textStart = marker + kPassageStart.size();
  }
  std::size_t end = text.find(kPassageEnd, textStart);
  std::string_view passage = text.substr(
      textStart, end == std::string_view::npos ? std::string_view::npos : end - textStart);
  if (!passage.empty() && !addPassageText(state, passage)) {
    abandonPassage(state, errno);
    return;
  }
  if (end != std::string_view::npos)
    closePassage(state);
}

void finishPassages(PassageState& state) {
  if (state.open)
    closePassage(state);
}

}  // namespace ageoff
