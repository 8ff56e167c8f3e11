// Header table sort: the exchange pass, the window sweeps over the spill file, and the fast
// window sort used when no number repeats.
#include "threadix/header_sort.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "threadix/exchange_outcome.h"

namespace threadix {

namespace {

constexpr std::uint32_t kSortWindowSlots = 512;
constexpr std::uint32_t kWindowStride = 384;
// The in-memory slots together with the first spilled window behind them.
constexpr std::uint32_t kFirstRegionSlots = kMemorySlots + kSortWindowSlots;

// A pass over one window; true when it dropped, swapped or moved a record.
using Pass = bool (*)(std::span<HeaderRecord>);

// Moves the last record behind `p` into the empty slot p; false when there is none.
bool fillEmptySlot(std::span<HeaderRecord> range, std::size_t p) {
  for (std::size_t r = range.size(); r-- > p + 1;) {
    if (!isEmpty(range[r])) {
      range[p] = range[r];
      range[r].number = 0;
      return true;
    }
  }
  return false;
}

// The slots of the range's leading run of records in strictly ascending order.
std::size_t ascendingRun(std::span<const HeaderRecord> range) {
  std::size_t run = 0;
  while (run < range.size() && !isEmpty(range[run]) &&
         (run == 0 || range[run - 1].number < range[run].number)) {
    ++run;
  }
  return run;
}

bool isEmptyFrom(std::span<const HeaderRecord> range, std::size_t first) {
  return std::all_of(range.begin() + static_cast<std::ptrdiff_t>(first), range.end(),
                     [](const HeaderRecord& r) { return isEmpty(r); });
}

// The result an exchange pass reaches on a range whose numbers are all different: the records
// sorted, the empty slots behind them. The sweeps leave most of a window's front in order, so
// only the rest is sorted and then merged with it.
bool orderPass(std::span<HeaderRecord> range) {
  std::size_t run = ascendingRun(range);
  if (isEmptyFrom(range, run))
    return false;
  auto front = range.begin() + static_cast<std::ptrdiff_t>(run);
  auto firstEmpty =
      std::stable_partition(front, range.end(), [](const HeaderRecord& r) { return !isEmpty(r); });
  auto byNumber = [](const HeaderRecord& a, const HeaderRecord& b) { return a.number < b.number; };
  std::sort(front, firstEmpty, byNumber);
  std::inplace_merge(range.begin(), front, firstEmpty, byNumber);
  return true;
}

// Notes in seen the numbers of the records that are not empty; true as soon as one was seen
// before (or lies beyond every number seen can hold).
bool repeatsSeenNumber(std::span<const HeaderRecord> records, std::vector<bool>& seen) {
  for (const HeaderRecord& record : records) {
    if (isEmpty(record))
      continue;
    if (record.number >= kNumberLimit || seen[record.number])
      return true;
    seen[record.number] = true;
  }
  return false;
}

// Whether a number occurs twice among the records of the range.
bool repeatsNumber(std::span<const HeaderRecord> range) {
  std::vector<bool> seen(kNumberLimit, false);
  return repeatsSeenNumber(range, seen);
}

// The pass for tables with repeated numbers: windows without one are simply sorted.
bool windowPass(std::span<HeaderRecord> range) {
  return repeatsNumber(range) ? foreseenExchangePass(range) : orderPass(range);
}

}  // namespace

// The exchange pass, step for step the same, for ranges that begin with a run of records in
// strictly ascending order (after the first sweep, the in-memory slots are such a run with the
// records of the overlap behind it). A step at a slot in that run finds nothing in the rest of
// the run to act on: those slots are untouched and hold higher numbers than the step's own,
// which only falls during the step. So its scan begins behind the run.
// The slot from `from` on whose key lies below `limit` (a record numbered at most `limit`);
// `end` when there is none. Blocks of eight keys are tested at once.
inline std::size_t nextAtMost(const std::vector<std::uint32_t>& keys, std::size_t from,
                              std::size_t end, std::uint32_t limit) {
  constexpr std::size_t kBlock = 8;
  std::size_t q = from;
  for (; q + kBlock <= end; q += kBlock) {
    bool any = false;
    for (std::size_t j = 0; j < kBlock; ++j) any |= keys[q + j] < limit;
    if (any)
      break;
  }
  for (; q < end; ++q) {
    if (keys[q] < limit)
      return q;
  }
  return end;
}

PassResult skippingExchangePass(std::span<HeaderRecord> range) {
  std::size_t end = range.size();
  std::size_t run = ascendingRun(range);
  // Each slot's number less one, so that an empty slot's key is the largest value and
  // "a record numbered at most n" reads key < n.
  std::vector<std::uint32_t> keys(end);
  for (std::size_t i = 0; i < end; ++i) keys[i] = range[i].number - 1u;
  constexpr std::uint32_t kEmptyKey = UINT32_MAX;
  PassResult result;
  std::size_t last = end;  // end: not looked for yet; else no record lies behind this slot
  for (std::size_t p = 0; p + 1 < end; ++p) {
    if (keys[p] == kEmptyKey) {
      if (last == end)
        last = end - 1;
      while (last > p && keys[last] == kEmptyKey) --last;
      if (last <= p)
        break;
      range[p] = range[last];
      keys[p] = keys[last];
      range[last].number = 0;
      keys[last] = kEmptyKey;
      result.moved = true;
    }
    std::uint32_t current = range[p].number;
    for (std::size_t q = nextAtMost(keys, std::max(p + 1, run), end, current); q < end;
         q = nextAtMost(keys, q + 1, end, current)) {
      if (range[q].number == current) {
        range[q].number = 0;
        keys[q] = kEmptyKey;
      } else {
        std::swap(range[p], range[q]);
        std::swap(keys[p], keys[q]);
        current = range[p].number;
      }
      result.changed = true;
    }
  }
  return result;
}

namespace {

bool anyChange(PassResult result) {
  return result.changed || result.moved;
}

bool referencePass(std::span<HeaderRecord> range) {
  return anyChange(exchangePass(range));
}

// True when some number other than 0 occurs in two slots.
bool hasRepeatedNumber(HeaderTable& table, bool& failed) {
  std::vector<bool> seen(kNumberLimit, false);
  if (repeatsSeenNumber(table.memory, seen))
    return true;
  std::vector<HeaderRecord> block(kSortWindowSlots);
  for (std::uint64_t slot = kMemorySlots; slot < table.count; slot += block.size()) {
    std::size_t take = std::min<std::uint64_t>(block.size(), table.count - slot);
    std::span<HeaderRecord> records(block.data(), take);
    if (!readSpill(*table.spill, slot - kMemorySlots, records)) {
      table.systemError = errno;
      failed = true;
      return true;
    }
    if (repeatsSeenNumber(records, seen))
      return true;
  }
  return false;
}

// One pass over the in-memory slots and the spilled slots behind them up to `end`;
// spilled slots that the pass changed are written back.
bool passFirstRegion(HeaderTable& table, std::vector<HeaderRecord>& work, std::uint32_t end,
                     Pass pass, bool& changed) {
  std::uint32_t spilled = end - kMemorySlots;
  work.resize(end);
  if (!readSpill(*table.spill, 0, std::span(work).subspan(kMemorySlots, spilled)))
    return false;
  changed = pass(std::span(work).first(end));
  bool written = !changed || writeSpill(*table.spill, 0, std::span(work).subspan(kMemorySlots));
  work.resize(kMemorySlots);
  return written;
}

bool passWindow(HeaderTable& table, std::vector<HeaderRecord>& window, std::uint32_t start,
                std::uint32_t end, Pass pass, bool& changed) {
  std::span<HeaderRecord> slots = std::span(window).first(end - start);
  if (!readSpill(*table.spill, start - kMemorySlots, slots))
    return false;
  changed = pass(slots);
  return !changed || writeSpill(*table.spill, start - kMemorySlots, slots);
}

// Sweeps until a sweep changes nothing. Records move between windows through the overlaps.
bool sweepTable(HeaderTable& table, std::vector<HeaderRecord>& work, Pass pass) {
  std::vector<HeaderRecord> window(kSortWindowSlots);
  bool sweepChanged = true;
  while (sweepChanged) {
    bool changed = false;
    if (!passFirstRegion(table, work, kFirstRegionSlots, pass, changed))
      return false;
    sweepChanged = changed;
    for (std::uint32_t start = kMemorySlots + kWindowStride;; start += kWindowStride) {
      std::uint32_t end = std::min(start + kSortWindowSlots, table.count);
      if (!passWindow(table, window, start, end, pass, changed))
        return false;
      sweepChanged = sweepChanged || changed;
      if (end == table.count)
        break;
    }
  }
  return true;
}

}  // namespace

PassResult exchangePass(std::span<HeaderRecord> range) {
  PassResult result;
  HeaderRecord* slots = range.data();
  std::size_t end = range.size();
  for (std::size_t p = 0; p + 1 < end; ++p) {
    if (slots[p].number == 0) {
      if (!fillEmptySlot(range, p))
        break;
      result.moved = true;
    }
    std::uint32_t current = slots[p].number;
    for (std::size_t q = p + 1; q < end; ++q) {
      std::uint32_t number = slots[q].number;
      if (number == 0 || number > current)
        continue;
      if (number == current) {
        slots[q].number = 0;
      } else {
        std::swap(slots[p], slots[q]);
        current = number;
      }
      result.changed = true;
    }
  }
  return result;
}

bool sortHeaderTable(HeaderTable& table, SortMethod method) {
  // The sort reads and writes the spill file itself: windows kept from before are written
  // back and let go, so that none is read again with the records the sort moved.
  if (!flushWindow(table))
    return false;
  table.windows.clear();
  bool failed = false;
  Pass pass = referencePass;
  if (method == SortMethod::Fast)
    pass = hasRepeatedNumber(table, failed) ? windowPass : orderPass;
  if (failed) {
    table.failed = true;
    return false;
  }
  std::vector<HeaderRecord>& work = table.memory;
  bool ok = true;
  bool changed = false;
  if (table.count <= kMemorySlots)
    pass(std::span(work).first(table.count));
  else if (table.count <= kFirstRegionSlots)
    ok = passFirstRegion(table, work, table.count, pass, changed);
  else
    ok = sweepTable(table, work, pass);
  if (!ok) {
    // errno still tells why the read or write of the spill file failed: nothing has failed since.
    table.systemError = errno;
    table.failed = true;
  }
  return ok;
}

}  // namespace threadix
