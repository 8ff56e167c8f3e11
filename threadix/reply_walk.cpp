// Reply-tree walk: depth-first listing of replies, with the nesting limit and the flat
// collection of descendants below it.
//
// Every search is a forward scan of the table from a start slot. A count of the replies still
// unlisted under each number lets a search stop as soon as nothing is left for it to find,
// which is where a scan to the end of the table would have listed nothing more either.
//
// In a table whose numbers ascend (every sorted table), the replies a search finds are exactly
// the messages that name its number as their parent and carry a higher number, in ascending
// order; there an index by number (the slot of each number and the replies to it) takes the
// search straight to them. Tables kept by number are sized to the table's highest number:
// never more than 100000 entries, since numbers have at most five digits.
#include "threadix/reply_walk.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/buffered_io.h"

namespace threadix {

namespace {

constexpr std::size_t kWalkBufferBytes = 1024;

// Replies by number, for tables whose numbers ascend.
struct ReplyIndex {
  bool usable = false;
  std::vector<std::uint32_t> slotOf;      // slot + 1 of each number; 0: not in the table
  std::vector<std::uint32_t> firstReply;  // the lowest number replying to each number
  std::vector<std::uint32_t> nextReply;   // the next higher number replying to the same parent
};

struct Walk {
  HeaderTable& table;
  platform::BufferedWriter out;
  std::uint32_t limit = 1;  // above every number and parent in the table
  std::vector<std::uint32_t> unlistedReplies = {};
  std::vector<bool> descendants = {};
  ReplyIndex index = {};
  bool scanToTheEnd = false;  // the reference walk: every search scans to the end
};

void countReplies(Walk& walk) {
  for (std::uint32_t slot = 0; slot < walk.table.count; ++slot) {
    HeaderRecord record = slotRecord(walk.table, slot);
    if (!isEmpty(record) && record.parent != 0)
      ++walk.unlistedReplies[record.parent];
  }
}

// Builds the index when the table's numbers ascend from slot to slot.
void indexReplies(Walk& walk) {
  ReplyIndex& index = walk.index;
  index.slotOf.assign(walk.limit, 0);
  index.firstReply.assign(walk.limit, 0);
  index.nextReply.assign(walk.limit, 0);
  std::vector<std::uint32_t> lastReply(walk.limit, 0);
  std::uint32_t previous = 0;
  for (std::uint32_t slot = 0; slot < walk.table.count && !walk.table.failed; ++slot) {
    HeaderRecord record = slotRecord(walk.table, slot);
    if (isEmpty(record))
      continue;
    if (record.number <= previous) {
      index = ReplyIndex{};
      return;
    }
    previous = record.number;
    index.slotOf[record.number] = slot + 1;
    if (record.parent == 0)
      continue;
    if (lastReply[record.parent] == 0)
      index.firstReply[record.parent] = record.number;
    else
      index.nextReply[lastReply[record.parent]] = record.number;
    lastReply[record.parent] = record.number;
  }
  index.usable = !walk.table.failed;
}

// Sizes the tables kept by number to the numbers this table holds.
void measureNumbers(Walk& walk) {
  for (std::uint32_t slot = 0; slot < walk.table.count; ++slot) {
    HeaderRecord record = slotRecord(walk.table, slot);
    if (!isEmpty(record))
      walk.limit = std::max({walk.limit, record.number + 1, record.parent + 1});
  }
  walk.unlistedReplies.assign(walk.limit, 0);
  walk.descendants.assign(walk.limit, false);
}

void prepareWalk(Walk& walk, WalkMethod method) {
  measureNumbers(walk);
  walk.scanToTheEnd = method == WalkMethod::Reference;
  if (walk.scanToTheEnd)
    return;
  indexReplies(walk);
  if (!walk.index.usable)
    countReplies(walk);
}

bool repliesLeft(const Walk& walk, std::uint32_t number) {
  if (walk.index.usable || walk.scanToTheEnd)
    return true;
  return walk.unlistedReplies[number] != 0;
}

// Writes to the walk file; the write that fails first leaves the system's reason in the table
// (errno is taken right after it: later writes fail without calling the system).
void putEntryBytes(Walk& walk, std::span<const unsigned char> bytes) {
  bool failedBefore = walk.out.failed();
  if (!walk.out.put(bytes) && !failedBefore)
    walk.table.systemError = errno;
}

bool flushWalkFile(Walk& walk) {
  bool failedBefore = walk.out.failed();
  if (walk.out.flush())
    return true;
  if (!failedBefore)
    walk.table.systemError = errno;
  return false;
}

void listSlot(Walk& walk, std::uint32_t slot, const HeaderRecord& record, unsigned level) {
  WalkEntry entry;
  entry.level = static_cast<std::uint8_t>(std::min(level, kMaxStoredLevel));
  entry.offset = record.offset;
  entry.lineIndex = record.lineIndex;
  std::array<unsigned char, kWalkEntryBytes> bytes{};
  encodeEntry(entry, bytes);
  putEntryBytes(walk, bytes);
  emptySlot(walk.table, slot);
  if (!walk.index.usable && record.parent != 0)
    --walk.unlistedReplies[record.parent];
}

// Lists, in table order and all at the deepest stored level, the messages below `number`
// from slot `start` on.
void collectDescendants(Walk& walk, std::uint32_t start, std::uint32_t number) {
  std::vector<std::uint32_t> members{number};
  walk.descendants[number] = true;
  for (std::uint32_t slot = start; slot < walk.table.count && !walk.table.failed; ++slot) {
    HeaderRecord record = slotRecord(walk.table, slot);
    if (isEmpty(record))
      continue;
    if (record.parent != 0 && walk.descendants[record.parent]) {
      listSlot(walk, slot, record, kMaxStoredLevel);
      if (!walk.descendants[record.number]) {
        walk.descendants[record.number] = true;
        members.push_back(record.number);
      }
    }
    if (record.number < number)
      break;
  }
  for (std::uint32_t member : members) walk.descendants[member] = false;
}

void listReplies(Walk& walk, std::uint32_t start, std::uint32_t parent, unsigned level);

void listReply(Walk& walk, std::uint32_t slot, const HeaderRecord& record, unsigned level) {
  listSlot(walk, slot, record, level);
  if (level < kMaxNesting)
    listReplies(walk, slot + 1, record.number, level + 1);
  else
    collectDescendants(walk, slot + 1, record.number);
}

// The replies to `parent` with higher numbers, from the index.
void listIndexedReplies(Walk& walk, std::uint32_t parent, unsigned level) {
  for (std::uint32_t reply = walk.index.firstReply[parent]; reply != 0 && !walk.table.failed;
       reply = walk.index.nextReply[reply]) {
    if (reply <= parent)
      continue;
    std::uint32_t slot = walk.index.slotOf[reply] - 1;
    HeaderRecord record = slotRecord(walk.table, slot);
    if (!isEmpty(record))
      listReply(walk, slot, record, level);
  }
}

// Lists depth-first the replies to `parent` found from slot `start` on, at `level`.
void listReplies(Walk& walk, std::uint32_t start, std::uint32_t parent, unsigned level) {
  if (walk.index.usable) {
    listIndexedReplies(walk, parent, level);
    return;
  }
  for (std::uint32_t slot = start; slot < walk.table.count; ++slot) {
    if (!repliesLeft(walk, parent) || walk.table.failed)
      return;
    HeaderRecord record = slotRecord(walk.table, slot);
    if (isEmpty(record))
      continue;
    if (record.parent == parent) {
      listReply(walk, slot, record, level);
    } else if (record.number < parent) {
      return;
    }
  }
}

void listThread(Walk& walk, std::uint32_t slot, const HeaderRecord& record) {
  listSlot(walk, slot, record, 0);
  listReplies(walk, slot + 1, record.number, 1);
}

WalkStatus finishWalk(Walk& walk) {
  const unsigned char end[] = {kWalkEnd};
  putEntryBytes(walk, end);
  bool written = flushWalkFile(walk) && flushWindow(walk.table);
  return written && !walk.table.failed ? WalkStatus::Written : WalkStatus::Failed;
}

std::optional<FoundSlot> locate(Walk& walk, std::uint32_t number) {
  if (!walk.index.usable)
    return findByNumber(walk.table, number);
  if (number == 0 || number >= walk.limit || walk.index.slotOf[number] == 0)
    return std::nullopt;
  std::uint32_t slot = walk.index.slotOf[number] - 1;
  return FoundSlot{slot, slotRecord(walk.table, slot).parent};
}

// The slot where the climb from `slot` through the parents ends: the first whose parent is
// 0 or not in the table, or the last one before the parents would go round in a circle.
std::uint32_t climbToThreadStart(Walk& walk, std::uint32_t slot, std::uint32_t number,
                                 std::uint32_t parent) {
  std::vector<bool> visited(walk.limit, false);
  visited[number] = true;
  while (parent != 0 && !visited[parent]) {
    std::optional<FoundSlot> above = locate(walk, parent);
    if (!above)
      break;
    visited[parent] = true;
    slot = above->slot;
    parent = above->parent;
  }
  return slot;
}

}  // namespace

void encodeEntry(const WalkEntry& entry, std::span<unsigned char, kWalkEntryBytes> out) {
  out[0] = entry.level;
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<unsigned char>(entry.offset >> (8 * i));
  for (int i = 0; i < 4; ++i) out[9 + i] = static_cast<unsigned char>(entry.lineIndex >> (8 * i));
}

WalkEntry decodeEntry(std::span<const unsigned char, kWalkEntryBytes> in) {
  WalkEntry entry;
  entry.level = in[0];
  for (int i = 7; i >= 0; --i) entry.offset = (entry.offset << 8) | in[1 + i];
  for (int i = 3; i >= 0; --i) entry.lineIndex = (entry.lineIndex << 8) | in[9 + i];
  return entry;
}

std::optional<FoundSlot> findByNumber(HeaderTable& table, std::uint32_t number) {
  if (number == 0)
    return std::nullopt;
  for (std::uint32_t slot = 0; slot < table.count && !table.failed; ++slot) {
    HeaderRecord record = slotRecord(table, slot);
    if (record.number == number)
      return FoundSlot{slot, record.parent};
  }
  return std::nullopt;
}

WalkStatus walkAll(HeaderTable& table, platform::File& walkFile, WalkMethod method) {
  Walk walk{table, platform::BufferedWriter(walkFile, kWalkBufferBytes)};
  prepareWalk(walk, method);
  for (std::uint32_t slot = 0; slot < table.count && !table.failed; ++slot) {
    HeaderRecord record = slotRecord(table, slot);
    if (!isEmpty(record))
      listThread(walk, slot, record);
  }
  return finishWalk(walk);
}

WalkStatus walkThread(HeaderTable& table, platform::File& walkFile, std::uint32_t number,
                      bool wholeThread, WalkMethod method) {
  std::optional<FoundSlot> found = findByNumber(table, number);
  if (table.failed)
    return WalkStatus::Failed;
  if (!found)
    return WalkStatus::NotFound;
  Walk walk{table, platform::BufferedWriter(walkFile, kWalkBufferBytes)};
  prepareWalk(walk, method);
  std::uint32_t slot = found->slot;
  if (wholeThread && slot != 0)
    slot = climbToThreadStart(walk, slot, number, found->parent);
  HeaderRecord start = slotRecord(table, slot);
  if (!table.failed)
    listThread(walk, slot, start);
  return finishWalk(walk);
}

}  // namespace threadix
