// Header table storage: the in-memory slots, the spill file and the walk's window over it.
#include "header_table.h"

#include <algorithm>
#include <cerrno>

namespace threadix {

namespace {

void putLittle(std::span<unsigned char> out, std::uint64_t value) {
  for (unsigned char& byte : out) {
    byte = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

std::uint64_t getLittle(std::span<const unsigned char> in) {
  std::uint64_t value = 0;
  for (std::size_t i = in.size(); i-- > 0;) value = (value << 8) | in[i];
  return value;
}

constexpr std::size_t kRecordsPerTransfer = 512;

std::int64_t spillOffset(std::uint64_t first) {
  return static_cast<std::int64_t>(first * kSpillRecordBytes);
}

}  // namespace

void encodeRecord(const HeaderRecord& record, std::span<unsigned char, kSpillRecordBytes> out) {
  std::span<unsigned char> bytes = out;
  putLittle(bytes.subspan(0, 4), record.number);
  putLittle(bytes.subspan(4, 4), record.parent);
  putLittle(bytes.subspan(8, 8), record.offset);
  putLittle(bytes.subspan(16, 4), record.lineIndex);
}

HeaderRecord decodeRecord(std::span<const unsigned char, kSpillRecordBytes> in) {
  std::span<const unsigned char> bytes = in;
  HeaderRecord record;
  record.number = static_cast<std::uint32_t>(getLittle(bytes.subspan(0, 4)));
  record.parent = static_cast<std::uint32_t>(getLittle(bytes.subspan(4, 4)));
  record.offset = getLittle(bytes.subspan(8, 8));
  record.lineIndex = static_cast<std::uint32_t>(getLittle(bytes.subspan(16, 4)));
  return record;
}

bool readSpill(platform::File& spill, std::uint64_t first, std::span<HeaderRecord> records) {
  if (spill.seek(spillOffset(first), platform::SeekFrom::Start) < 0)
    return false;
  std::array<unsigned char, kRecordsPerTransfer * kSpillRecordBytes> bytes{};
  while (!records.empty()) {
    std::size_t take = std::min(records.size(), kRecordsPerTransfer);
    std::span<unsigned char> into(bytes.data(), take * kSpillRecordBytes);
    if (spill.read(into) != static_cast<std::int64_t>(into.size()))
      return false;
    for (std::size_t i = 0; i < take; ++i) {
      records[i] = decodeRecord(std::span<const unsigned char, kSpillRecordBytes>(
          into.data() + i * kSpillRecordBytes, kSpillRecordBytes));
    }
    records = records.subspan(take);
  }
  return true;
}

bool writeSpill(platform::File& spill, std::uint64_t first, std::span<const HeaderRecord> records) {
  if (spill.seek(spillOffset(first), platform::SeekFrom::Start) < 0)
    return false;
  std::array<unsigned char, kRecordsPerTransfer * kSpillRecordBytes> bytes{};
  while (!records.empty()) {
    std::size_t take = std::min(records.size(), kRecordsPerTransfer);
    for (std::size_t i = 0; i < take; ++i) {
      encodeRecord(records[i], std::span<unsigned char, kSpillRecordBytes>(
                                   bytes.data() + i * kSpillRecordBytes, kSpillRecordBytes));
    }
    if (!spill.writeAll(std::span<const unsigned char>(bytes.data(), take * kSpillRecordBytes)))
      return false;
    records = records.subspan(take);
  }
  return true;
}

bool flushWindow(HeaderTable& table) {
  if (table.windowDirty && !table.failed) {
    std::span<const HeaderRecord> slots(table.window.data(), table.windowSlots);
    if (!writeSpill(*table.spill, table.windowStart - kMemorySlots, slots)) {
      table.systemError = errno;
      table.failed = true;
    }
  }
  table.windowDirty = false;
  return !table.failed;
}

namespace {

// Makes the window hold `slot`, writing back the window it replaces.
bool loadWindow(HeaderTable& table, std::uint32_t slot) {
  if (table.windowSlots != 0 && slot >= table.windowStart &&
      slot - table.windowStart < table.windowSlots) {
    return true;
  }
  if (!flushWindow(table))
    return false;
  std::uint32_t start = kMemorySlots + (slot - kMemorySlots) / kWalkWindowSlots * kWalkWindowSlots;
  std::uint32_t slots = std::min(kWalkWindowSlots, table.count - start);
  table.windowSlots = 0;
  if (!readSpill(*table.spill, start - kMemorySlots,
                 std::span<HeaderRecord>(table.window.data(), slots))) {
    table.systemError = errno;
    table.failed = true;
    return false;
  }
  table.windowStart = start;
  table.windowSlots = slots;
  return true;
}

}  // namespace

HeaderRecord slotRecord(HeaderTable& table, std::uint32_t slot) {
  if (table.failed || slot >= table.count)
    return {};
  if (slot < kMemorySlots)
    return table.memory[slot];
  if (!loadWindow(table, slot))
    return {};
  return table.window[slot - table.windowStart];
}

void emptySlot(HeaderTable& table, std::uint32_t slot) {
  if (table.failed || slot >= table.count)
    return;
  if (slot < kMemorySlots) {
    table.memory[slot].number = 0;
    return;
  }
  if (!loadWindow(table, slot))
    return;
  table.window[slot - table.windowStart].number = 0;
  table.windowDirty = true;
}

}  // namespace threadix
