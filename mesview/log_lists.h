// The lists of one log, made in the cache when they are missing or the log changed: the
// header list by TABULO (type m, or h for a log of the H layout) and the thread list with its
// data file by threadix.
#pragma once

#include <string>
#include <string_view>

#include "mesview/cache_store.h"
#include "mesview/tabulo_library.h"

namespace mesview {

// The TABULO type for a log that begins with these bytes: 'h' when its first header line is
// one of the H layout, else 'm'.
char tabuloTypeFor(std::string_view logStart);

// The command string for a header list of type from the log (link) into list, both names
// relative to the cache directory.
std::string tabuloCommand(char type, const std::string& logName, const std::string& listName);

struct LogLists {
  std::string realPath;  // the log behind any links
  CacheSet set;
  bool remade = false;         // the lists were made in this call
  bool hasThreadList = false;  // threadix made a thread list and its data file
  std::string messages;        // what the tools said (standard error), for the screen
};

// Makes sure the lists of the log at logPath are in the cache and fresh. false with error
// set when there is no header list to show.
bool prepareLogLists(const std::string& logPath, TabuloLibrary& library, LogLists& lists,
                     std::string& error);

// The cache directory of this user, from the environment.
std::string userCacheDirectory();

// The last component of a path.
std::string baseName(const std::string& path);

}  // namespace mesview
