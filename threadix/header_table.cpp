// Header table storage: the in-memory slots, the spill file and the walk's window over it.
#include "threadix/header_table.h"

#include <algorithm>
#include <cerrno>

namespace threadix {

namespace {

// Keeps the first kMemorySlots slots of the table in memory and the others as fixed-size records
// in the spill file, where slotRecord and emptySlot reach them through a few kept windows. A
// changed window is written back only when another takes its place or flushWindow is called, so
// flushWindow must come before other code reads or writes the spill file directly. The first
// failure in a window sets table.failed; from then on slotRecord gives default records, emptySlot
// does nothing and no window is written back.
void putLittle(std::span<unsigned char> out, std::uint64_t value) {
  for (unsigned char& byte : out) {
    byte = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

// Goes from the last byte to the first, since the last is the highest: the bytes 44, 1 give 1 *
// 256 + 44 = 300.
std::uint64_t getLittle(std::span<const unsigned char> in) {
  std::uint64_t value = 0;
  for (std::size_t i = in.size(); i-- > 0;) value = (value << 8) | in[i];
  return value;
}

constexpr std::size_t kRecordsPerTransfer = 512;

// Here first counts spilled records, not table slots: callers subtract kMemorySlots, so the first
// slot behind the memory is record 0.
std::int64_t spillOffset(std::uint64_t first) {
  return static_cast<std::int64_t>(first * kSpillRecordBytes);
}

}  // namespace

// The fields take bytes 0 to 19 at fixed places, free of the struct's padding and the machine's
// byte order; decodeRecord must use the same places.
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

// Seeks once and then reads on in blocks, 1200 records as 512, 512 and 176. A short read is a
// failure too, and by then earlier blocks may already have replaced part of records.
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

namespace {

// The result tells the state of the whole table, not of this window alone. The dirty mark goes
// even when the write fails, as nothing is written after a failure.
bool writeBack(HeaderTable& table, SpillWindow& window) {
  if (window.dirty && !table.failed) {
    std::span<const HeaderRecord> slots(window.slots.data(), window.count);
    if (!writeSpill(*table.spill, window.start - kMemorySlots, slots)) {
      table.systemError = errno;
      table.failed = true;
    }
  }
  window.dirty = false;
  return !table.failed;
}

// The window that holds `slot`, read in place of the one it replaces (written back first);
// nullptr when the spill file failed.
SpillWindow* windowOf(HeaderTable& table, std::uint32_t slot) {
  // Windows whose numbers differ by a multiple of kKeptWindows share a place, so loading one drops
  // the other, and a pointer returned here holds only until the next call.
  std::uint32_t number = (slot - kMemorySlots) / kWalkWindowSlots;
  if (table.windows.empty())
    table.windows.resize(kKeptWindows);
  SpillWindow& window = table.windows[number % kKeptWindows];
  std::uint32_t start = kMemorySlots + number * kWalkWindowSlots;
  if (window.count != 0 && window.start == start)
    return &window;
  if (!writeBack(table, window))
    return nullptr;
  // The last window may be shorter: with 5 spilled slots in the table, window 0 reads just those
  // 5.
  std::uint32_t slots = std::min(kWalkWindowSlots, table.count - start);
  // A failed read can leave the slots half replaced; count 0 keeps them from being taken for the
  // old window, whose start is still set.
  window.count = 0;
  if (!readSpill(*table.spill, start - kMemorySlots,
                 std::span<HeaderRecord>(window.slots.data(), slots))) {
    table.systemError = errno;
    table.failed = true;
    return nullptr;
  }
  window.start = start;
  window.count = slots;
  return &window;
}

}  // namespace

bool flushWindow(HeaderTable& table) {
  for (SpillWindow& window : table.windows) writeBack(table, window);
  return !table.failed;
}

HeaderRecord slotRecord(HeaderTable& table, std::uint32_t slot) {
  if (table.failed || slot >= table.count)
    return {};
  if (slot < kMemorySlots)
    return table.memory[slot];
  SpillWindow* window = windowOf(table, slot);
  if (window == nullptr)
    return {};
  return window->slots[slot - window->start];
}

void emptySlot(HeaderTable& table, std::uint32_t slot) {
  if (table.failed || slot >= table.count)
    return;
  if (slot < kMemorySlots) {
    table.memory[slot].number = 0;
    return;
  }
  SpillWindow* window = windowOf(table, slot);
  if (window == nullptr)
    return;
  // Only the number is cleared, which is what marks a slot empty; the other fields keep their old
  // values.
  window->slots[slot - window->start].number = 0;
  window->dirty = true;
}

}  // namespace threadix
