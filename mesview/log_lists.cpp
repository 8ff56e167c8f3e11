/*
 * Brings the cached lists of one log up to date and tells the caller where they are.
 * prepareLogLists resolves the log's real path, finds its cache set and returns at once when that
 * is fresh. Otherwise it drops the stamp, has TABULO make the header list through a link in the
 * cache directory, then runs threadix on that list, so the order of the two is fixed. Without a
 * header list the call fails; without a thread list it still succeeds. A new stamp is written
 * last, if the log kept the same stamp throughout.
 */
#include "mesview/log_lists.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "mesview/child_process.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace mesview {

namespace {

using platform::isDigit;

bool isHLayoutHeader(std::string_view line) {
  // Fits a line such as "001  [", fourteen bytes of any kind, then "]" at column 20. The size test
  // comes first so that the columns read after it exist.
  return line.size() > 20 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
         line[3] == ' ' && line[4] == ' ' && line[5] == '[' && line[20] == ']';
}

bool isPlainHeader(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && isDigit(line[digits])) ++digits;
  if (digits != 3 && digits != 5)
    return false;
  // "003/120 " has its slash at 3 and its space at 7; with five digits, as in "00003/00120 ", they
  // are at 5 and 11. The bytes between the two are not checked.
  std::size_t space = digits == 3 ? 7 : 11;
  return line.size() > space && line[digits] == '/' && line[space] == ' ';
}

std::string realPathOf(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

std::string logStart(const std::string& path) {
  platform::File log;
  if (!log.open(path, platform::OpenMode::Read))
    return {};
  std::string bytes(65536, '\0');
  std::int64_t got = log.read(
      std::span<unsigned char>(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
  // A failed read gives an empty string, for which tabuloTypeFor answers 'm'.
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

bool linkToLog(const std::string& link, const std::string& realPath) {
  // symlink does not replace an existing name, so a link left from an earlier run has to go first.
  platform::removeFile(link);
  return ::symlink(realPath.c_str(), link.c_str()) == 0;
}

// Runs threadix on the set's header list; the thread list and data file are removed first so
// that a failed run never leaves the lists of an older log.
bool makeThreadList(const CacheSet& set, const std::string& cacheDirectory, std::string& messages) {
  platform::removeFile(set.threadList);
  platform::removeFile(set.dataFile);
  std::string threadix = findSuiteProgram("threadix");
  if (threadix.empty()) {
    messages += "mesview: threadix: not found beside mesview or in PATH; no thread view\n";
    return false;
  }
  // The vector's first item is argument 0, the program itself; the four after it are what threadix
  // works with.
  ChildResult run = runChild(
      threadix, {threadix, set.headerList, set.threadList, set.dataFile, cacheDirectory + "/"});
  messages += run.err;
  if (!run.started) {
    messages += "mesview: " + threadix + ": " + std::strerror(run.systemError) + "\n";
    return false;
  }
  // An exit status of 0 is not enough: both files must be there as well.
  return run.status == 0 && platform::isRegularFile(set.threadList) &&
         platform::isRegularFile(set.dataFile);
}

bool makeHeaderList(const CacheSet& set, const std::string& cacheDirectory,
                    const std::string& realPath, TabuloLibrary& library, std::string& messages,
                    std::string& error) {
  if (!linkToLog(set.logLink, realPath)) {
    error = set.logLink + ": " + std::strerror(errno);
    return false;
  }
  // The command names the link and the list without their directory, and the cache directory is
  // passed beside it. The log's real path is thus no part of the command string.
  std::string command = tabuloCommand(tabuloTypeFor(logStart(realPath)), baseName(set.logLink),
                                      baseName(set.headerList));
  std::string said;
  int code = library.call(command, cacheDirectory, said);
  messages += said;
  if (code != 0) {
    // A negative code takes its text from the library; a positive one such as 3 is put into the
    // message as "(return code 3)".
    error = code < 0 ? library.error()
                     : "TABULO could not make the header list (return code " +
                           std::to_string(code) + ")";
    return false;
  }
  return true;
}

}  // namespace

char tabuloTypeFor(std::string_view logStart) {
  std::size_t at = 0;
  // The first line that fits either layout decides, and the lines before it are passed over. CR LF
  // leaves an empty line between its two bytes, which fits neither.
  while (at < logStart.size()) {
    std::size_t end = logStart.find_first_of("\r\n", at);
    if (end == std::string_view::npos)
      end = logStart.size();
    std::string_view line = logStart.substr(at, end - at);
    if (isHLayoutHeader(line))
      return 'h';
    if (isPlainHeader(line))
      return 'm';
    at = end + 1;
  }
  return 'm';
}

std::string tabuloCommand(char type, const std::string& logName, const std::string& listName) {
  // Every setting the list depends on is given again: they carry over between calls.
  std::string limits = type == 'h' ? "-S1 -E999999999" : "-S1 -C999999999 -P99999";
  // Type 'h' with the names a and b gives "-th -S1 -E999999999 -Ia -Ob".
  return std::string("-t") + type + " " + limits + " -I" + logName + " -O" + listName;
}

std::string userCacheDirectory() {
  return cacheDirectoryFor(platform::environmentValue("XDG_CACHE_HOME"),
                           platform::environmentValue("HOME"));
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool prepareLogLists(const std::string& logPath, TabuloLibrary& library, LogLists& lists,
                     std::string& error) {
  lists.realPath = realPathOf(logPath);
  if (lists.realPath.empty() || !platform::isRegularFile(lists.realPath)) {
    error = logPath + ": " + (lists.realPath.empty() ? std::strerror(errno) : "not a regular file");
    return false;
  }
  std::string directory = userCacheDirectory();
  if (!prepareCacheDirectory(directory)) {
    error = "cache directory " + (directory.empty() ? std::string("(no HOME)") : directory) + ": " +
            std::strerror(errno);
    return false;
  }
  std::optional<CacheSet> set = cacheSetFor(directory, lists.realPath);
  if (!set) {
    error = "cache directory " + directory + ": " + std::strerror(errno);
    return false;
  }
  lists.set = *set;
  if (isFresh(lists.set, lists.realPath)) {
    // No tool runs for a fresh set, so whether there is a thread view is told by the two files
    // being present.
    lists.hasThreadList = platform::isRegularFile(lists.set.threadList) &&
                          platform::isRegularFile(lists.set.dataFile);
    return true;
  }
  // Taken before TABULO reads the log, so that a change during the run shows up against the stamp
  // taken afterwards.
  std::optional<LogStamp> before = stampOf(lists.realPath);
  // Removed before the lists are touched: a run that fails or is broken off leaves no old stamp
  // beside half-made lists.
  platform::removeFile(lists.set.stampFile);
  if (!makeHeaderList(lists.set, directory, lists.realPath, library, lists.messages, error))
    return false;
  // A failure here is kept in hasThreadList and messages and does not fail the call, as the header
  // list can be shown alone.
  lists.hasThreadList = makeThreadList(lists.set, directory, lists.messages);
  lists.remade = true;
  std::optional<LogStamp> after = stampOf(lists.realPath);
  // A log that changed while the lists were made keeps no stamp: the next opening remakes them.
  if (before && after && *before == *after)
    writeSmallFile(lists.set.stampFile, formatStamp(*after));
  return true;
}

}  // namespace mesview
