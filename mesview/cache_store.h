// Where the browser keeps the lists it makes: ${XDG_CACHE_HOME:-~/.cache}/mesview/, never
// beside the user's logs. Each log gets its own set of files, named from its real path (a
// readable part from its name and a hash of the whole path; a source file records the path, so
// two logs never share a set even when their hashes meet). A set is fresh while the log is the
// file it was made from: same device, inode, size and modification time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mesview {

// The cache directory for the given environment values (XDG_CACHE_HOME, HOME); empty when
// neither gives an absolute path.
std::string cacheDirectoryFor(const std::string& xdgCacheHome, const std::string& home);

// Creates the directory (and its parents) when missing, with mode 0700 for the last one;
// false, with errno set, when it cannot be made or is not a directory of this user.
bool prepareCacheDirectory(const std::string& directory);

// The readable part of a set's name: the bytes of the log's file name that are ASCII letters,
// digits, "." "-" or "_" (others become "_"), at most 32 of them.
std::string readableStem(const std::string& realPath);
// A 64-bit FNV-1a hash of the path, as 16 hexadecimal digits.
std::string pathHash(const std::string& realPath);

struct LogStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const LogStamp&) const = default;
};

// The stamp of the file at path; nullopt when it cannot be examined.
std::optional<LogStamp> stampOf(const std::string& path);
// One line of text for a stamp file, and back.
std::string formatStamp(const LogStamp& stamp);
std::optional<LogStamp> parseStamp(const std::string& text);

// The files of one log's set.
struct CacheSet {
  std::string base;        // directory + "/" + name; the files add an extension
  std::string headerList;  // base + ".LST"
  std::string threadList;  // base + ".THR"
  std::string dataFile;    // base + ".THD"
  std::string stampFile;   // base + ".stamp"
  std::string sourceFile;  // base + ".source": the log's real path
  std::string logLink;     // base + ".log": a symbolic link to the log, for TABULO
};

// The set of the log with that real path in directory, created (its source file written)
// when it is new; nullopt when the directory cannot take it.
std::optional<CacheSet> cacheSetFor(const std::string& directory, const std::string& realPath);

// The log whose set holds the file at listPath (a list in the cache), from its source file.
std::string sourceOfCachedList(const std::string& listPath);

// Whether the set's lists were made from the file now at realPath.
bool isFresh(const CacheSet& set, const std::string& realPath);

// Reads a small file whole (at most limit bytes); empty when missing.
std::string readSmallFile(const std::string& path, std::size_t limit = 65536);
// Writes a small file of the cache: to a new work name, then renamed over path.
bool writeSmallFile(const std::string& path, const std::string& text);

}  // namespace mesview
