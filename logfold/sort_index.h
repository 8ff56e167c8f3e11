// The index of a log's message blocks and its sort by message number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One message block of the log: a header line and the lines that belong to it.
struct IndexEntry {
  std::uint32_t key = 0;    // the message number; 0 marks an empty entry
  std::int64_t offset = 0;  // file offset of the header line's first byte
  std::int64_t length = 0;  // bytes of the block, from the header line on
};

// Indexes of up to this many entries are sorted by the exchange sort, which decides which copy
// of a duplicated number survives; longer ones by a stable O(n log n) sort.
inline constexpr std::size_t kExchangeSortLimit = 4000;

// Leaves the non-empty entries first, in ascending key order, one per key, and the emptied
// entries after them. True when it changed the order or removed an entry.
bool sortIndex(std::span<IndexEntry> entries);
