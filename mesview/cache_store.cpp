/*
 * Ties each log to a group of cache files through two small text files: the source file says whose
 * group it is, the stamp file which state of the log it reflects. cacheSetFor joins readableStem
 * and pathHash into a name and claims it by writing the source file; sourceOfCachedList goes back
 * from a list to its log. No state is held in memory between calls, so readSmallFile and
 * writeSmallFile carry it all. prepareCacheDirectory has to succeed first on a new system, since
 * cacheSetFor creates files but no directories.
 */
#include "mesview/cache_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace mesview {

namespace {

bool makeOneDirectory(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0)
    return true;
  // EEXIST also comes back for a plain file or a symbolic link, so success here doesn't prove a
  // directory; prepareCacheDirectory checks the last one itself.
  return errno == EEXIST;
}

std::string fileNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isSafeNameByte(char byte) {
  return platform::isAsciiLetter(byte) || platform::isDigit(byte) || byte == '.' || byte == '-' ||
         byte == '_';
}

// Skips spaces, then reads one decimal number and leaves at just past it, so parseStamp can call
// it four times in a row. A minus sign is accepted because a modification time before 1970 is
// negative.
std::optional<std::int64_t> parseNumber(const std::string& text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = at < text.size() && text[at] == '-';
  if (negative)
    ++at;
  if (at >= text.size() || !platform::isDigit(text[at]))
    return std::nullopt;
  std::int64_t value = 0;
  while (at < text.size() && platform::isDigit(text[at])) {
    // Tests before multiplying, as signed overflow is undefined. With value 922337203685477580 a
    // next digit 7 gives exactly INT64_MAX and passes, while 8 is refused.
    if (value > (INT64_MAX - (text[at] - '0')) / 10)
      return std::nullopt;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return negative ? -value : value;
}

CacheSet setNamed(const std::string& base) {
  CacheSet set;
  set.base = base;
  set.headerList = base + ".LST";
  set.threadList = base + ".THR";
  set.dataFile = base + ".THD";
  set.stampFile = base + ".stamp";
  set.sourceFile = base + ".source";
  set.logLink = base + ".log";
  return set;
}

}  // namespace

std::string cacheDirectoryFor(const std::string& xdgCacheHome, const std::string& home) {
  if (xdgCacheHome.starts_with("/"))
    return xdgCacheHome + "/mesview";
  if (home.starts_with("/"))
    return home + "/.cache/mesview";
  return {};
}

bool prepareCacheDirectory(const std::string& directory) {
  if (directory.empty() || directory[0] != '/') {
    errno = ENOENT;
    return false;
  }
  // The search starts at 1 to skip the root slash: /home/u/.cache/mesview makes /home, /home/u and
  // /home/u/.cache here, and the last part below.
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
       slash = directory.find('/', slash + 1)) {
    if (!makeOneDirectory(directory.substr(0, slash), 0755))
      return false;
  }
  if (!makeOneDirectory(directory, 0700))
    return false;
  struct stat info {};
  // lstat doesn't follow a symbolic link, so a link in the last place fails the directory test
  // even when it points to a directory.
  if (::lstat(directory.c_str(), &info) != 0)
    return false;
  // An existing directory keeps its mode, so it is tested: 0755 passes, 0775 fails because the
  // group could write in it.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    errno = EPERM;
    return false;
  }
  return true;
}

std::string readableStem(const std::string& realPath) {
  std::string stem;
  for (char byte : fileNameOf(realPath)) {
    if (stem.size() == 32)
      break;
    stem += isSafeNameByte(byte) ? byte : '_';
  }
  if (stem.empty() || stem[0] == '.')
    stem.insert(0, "log");
  return stem;
}

std::string pathHash(const std::string& realPath) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char byte : realPath) {
    // The cast matters where char is signed: a byte above 127 would otherwise extend its sign and
    // flip the upper bits of the hash.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

std::optional<LogStamp> stampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return std::nullopt;
  LogStamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

std::string formatStamp(const LogStamp& stamp) {
  return std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " +
         std::to_string(stamp.size) + " " + std::to_string(stamp.modifiedNs) + "\n";
}

std::optional<LogStamp> parseStamp(const std::string& text) {
  std::size_t at = 0;
  std::optional<std::int64_t> device = parseNumber(text, at);
  std::optional<std::int64_t> inode = parseNumber(text, at);
  std::optional<std::int64_t> size = parseNumber(text, at);
  std::optional<std::int64_t> modified = parseNumber(text, at);
  // Exactly one newline must follow the fourth number. For "5 77 1200 42\n" at ends on 12 and the
  // size is 13; a cut or longer text gives nullopt, which isFresh takes as stale.
  if (!device || !inode || !size || !modified || at + 1 != text.size() || text[at] != '\n')
    return std::nullopt;
  return LogStamp{static_cast<std::uint64_t>(*device), static_cast<std::uint64_t>(*inode), *size,
                  *modified};
}

std::optional<CacheSet> cacheSetFor(const std::string& directory, const std::string& realPath) {
  std::string name = readableStem(realPath) + "-" + pathHash(realPath);
  // Tries the plain name, then the endings -2 to -99, and stops at the first one that is this
  // log's or free.
  for (int attempt = 1; attempt < 100; ++attempt) {
    std::string base = directory + "/" + name;
    if (attempt > 1) {
      base += '-';
      base += std::to_string(attempt);
    }
    CacheSet set = setNamed(base);
    std::string recorded = readSmallFile(set.sourceFile);
    if (recorded == realPath + "\n")
      return set;
    // readSmallFile returns empty both for a missing file and for one it can't read, so existence
    // is asked separately; an empty source file still counts as taken.
    if (!recorded.empty() || platform::pathExists(set.sourceFile))
      continue;  // another log's set: two logs never share one
    if (!writeSmallFile(set.sourceFile, realPath + "\n"))
      return std::nullopt;
    return set;
  }
  return std::nullopt;
}

std::string sourceOfCachedList(const std::string& listPath) {
  std::size_t dot = listPath.rfind('.');
  std::size_t slash = listPath.rfind('/');
  // A dot before the last slash belongs to a directory name, not to an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  std::string recorded = readSmallFile(listPath.substr(0, dot) + ".source");
  if (recorded.empty() || recorded.back() != '\n')
    return {};
  recorded.pop_back();
  return recorded;
}

bool isFresh(const CacheSet& set, const std::string& realPath) {
  std::optional<LogStamp> now = stampOf(realPath);
  std::optional<LogStamp> then = parseStamp(readSmallFile(set.stampFile));
  return now && then && *now == *then && platform::isRegularFile(set.headerList);
}

std::string readSmallFile(const std::string& path, std::size_t limit) {
  platform::File file;
  if (!file.open(path, platform::OpenMode::Read))
    return {};
  std::string text(limit, '\0');
  std::int64_t got = file.read(
      std::span<unsigned char>(reinterpret_cast<unsigned char*>(text.data()), text.size()));
  text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return text;
}

bool writeSmallFile(const std::string& path, const std::string& text) {
  std::string work = path + ".new~" + std::to_string(::getpid());
  platform::File file;
  if (!file.open(work, platform::OpenMode::CreateTruncate))
    return false;
  // close is part of the test because some write errors are reported only then.
  bool written = file.writeAll(text) && file.close();
  if (!written || !platform::renameFile(work, path)) {
    platform::removeFile(work);
    return false;
  }
  return true;
}

}  // namespace mesview
