// The header table: one HeaderRecord per header line of a header list, in list order.
//
// Slots 0 to 4094 live in memory; later slots live in the spill file, consecutive fixed-size
// records from slot 4095 on. The walk reaches spilled slots through windows of 128 records,
// a fixed number of them kept at a time, each written back before its place is taken by
// another if a slot in it was emptied. Numbers, offsets and line indexes are
// held in full, so long header lists and message numbers above 65535 never wrap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file.h"

namespace threadix {

// Message numbers have at most five digits, so every number lies below this limit.
inline constexpr std::uint32_t kNumberLimit = 100000;
inline constexpr std::uint32_t kMemorySlots = 4095;
inline constexpr std::uint32_t kWalkWindowSlots = 128;
// Windows kept at a time (about 100 KB): the walk of a sorted table jumps from a message to its
// replies, and keeps most windows it needs without reading them again.
inline constexpr std::uint32_t kKeptWindows = 32;
// Line index of a header found in the list's very first line (the line before line 0).
inline constexpr std::uint32_t kFirstLineIndex = 8191;
// The data file holds a line index in five digits.
inline constexpr std::uint32_t kLineIndexLimit = 100000;

struct HeaderRecord {
  std::uint32_t number = 0;     // message number; 0 marks an empty slot
  std::uint32_t parent = 0;     // number of the message replied to; 0 for none
  std::uint64_t offset = 0;     // byte offset of the header line in the header list
  std::uint32_t lineIndex = 0;  // the line's index counted after the list's first line
};

inline bool isEmpty(const HeaderRecord& record) {
  return record.number == 0;
}

// Bytes one record takes in the spill file (little-endian fields in the order above).
inline constexpr std::size_t kSpillRecordBytes = 20;

void encodeRecord(const HeaderRecord& record, std::span<unsigned char, kSpillRecordBytes> out);
HeaderRecord decodeRecord(std::span<const unsigned char, kSpillRecordBytes> in);

// Reads or writes the records of spill slots from `first` (counted from slot 4095) on.
bool readSpill(platform::File& spill, std::uint64_t first, std::span<HeaderRecord> records);
bool writeSpill(platform::File& spill, std::uint64_t first, std::span<const HeaderRecord> records);

// A window over spilled slots, used by the walk.
struct SpillWindow {
  std::array<HeaderRecord, kWalkWindowSlots> slots{};
  std::uint32_t start = 0;  // first slot in the window
  std::uint32_t count = 0;  // 0: no window loaded
  bool dirty = false;
};

struct HeaderTable {
  std::vector<HeaderRecord> memory;  // slots 0 to min(count, 4095) - 1
  platform::File* spill = nullptr;   // slots from 4095 on
  std::uint32_t count = 0;           // N, the number of slots
  // The windows kept, each in the place its window number picks (allocated on first use).
  std::vector<SpillWindow> windows;
  bool failed = false;  // a read or write of the spill file (or the walk file) failed
  int systemError = 0;  // the system's reason for that failure, taken right after the call
};

// The record in a slot (an empty record once the table has failed).
HeaderRecord slotRecord(HeaderTable& table, std::uint32_t slot);
// Makes a slot empty.
void emptySlot(HeaderTable& table, std::uint32_t slot);
// Writes back every changed window; false when the table has failed.
bool flushWindow(HeaderTable& table);

}  // namespace threadix
