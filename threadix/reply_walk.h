// The reply-tree walk: turns the sorted header table into the order of the thread list and
// writes it to the walk file, one WalkEntry per listed header, then the end byte 0xFF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/file.h"
#include "threadix/header_table.h"

namespace threadix {

inline constexpr unsigned kMaxStoredLevel = 26;
inline constexpr unsigned kMaxNesting = 200;
inline constexpr unsigned char kWalkEnd = 0xFF;

struct WalkEntry {
  std::uint8_t level = 0;       // reply depth, 26 at most
  std::uint64_t offset = 0;     // the header line's byte offset in the header list
  std::uint32_t lineIndex = 0;  // the header line's index counted after the list's first line
};

// Bytes one entry takes in the walk file: the level byte, then the offset and the line index,
// little-endian.
inline constexpr std::size_t kWalkEntryBytes = 13;

void encodeEntry(const WalkEntry& entry, std::span<unsigned char, kWalkEntryBytes> out);
WalkEntry decodeEntry(std::span<const unsigned char, kWalkEntryBytes> in);

struct FoundSlot {
  std::uint32_t slot = 0;
  std::uint32_t parent = 0;
};

// The first slot in table order that carries `number`, with its parent.
std::optional<FoundSlot> findByNumber(HeaderTable& table, std::uint32_t number);

enum class WalkStatus { Written, NotFound, Failed };

enum class WalkMethod {
  Fast,       // searches stop when nothing is left to find; ascending tables use an index
  Reference,  // every search scans the table to its end
};

// Lists every thread of the table into the walk file (open, empty, at its start).
WalkStatus walkAll(HeaderTable& table, platform::File& walkFile,
                   WalkMethod method = WalkMethod::Fast);
// Lists the thread of one message: its subtree, or with `wholeThread` the subtree of the
// highest ancestor the table holds. NotFound (and nothing written) when no slot carries it.
WalkStatus walkThread(HeaderTable& table, platform::File& walkFile, std::uint32_t number,
                      bool wholeThread, WalkMethod method = WalkMethod::Fast);

}  // namespace threadix
