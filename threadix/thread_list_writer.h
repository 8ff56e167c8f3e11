// The list writer: turns the walk file into the thread list (one line per listed message,
// drawn as a reply tree) and the data file (one line per thread-list line saying where that
// message lies, its list line and its level).
#pragma once

#include <cstdint>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "threadix/header_index.h"

namespace threadix {

// Entries of the walk file held in memory at a time.
inline constexpr std::uint64_t kWalkChunkEntries = 6534;

// Which file stopped the writer.
enum class WriteFailure { None, WalkFile, HeaderList, ThreadList, DataFile };

struct WriteResult {
  WriteFailure failure = WriteFailure::None;
  int systemError = 0;  // the system's reason, taken right after the call that failed
};

// Writes both outputs from the walk file (read from its start) and the header list, and says
// which read or write failed, if one did.
WriteResult writeThreadList(ListLayout layout, platform::File& walkFile, platform::File& headerList,
                            platform::BufferedWriter& threadList,
                            platform::BufferedWriter& dataFile);

}  // namespace threadix
