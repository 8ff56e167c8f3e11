// Thread list and data file: tree cells, the columns taken from each header line, the stop
// column with its two-byte completion, and the two forms of data-file line.
#include "threadix/thread_list_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "threadix/reply_walk.h"

namespace threadix {

namespace {

// "  ★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★"
constexpr std::string_view kInstructionLine =
    "\x20\x20\x81\x9a\x95\x5c\x8e\xa6\x82\xb5\x82\xbd\x82\xa2\x83\x81\x83\x62\x83\x5a\x81\x5b"
    "\x83\x57\x82\xf0\x8d\xb6\x83\x5f\x83\x75\x83\x8b\x83\x4e\x83\x8a\x83\x62\x83\x4e\x28\x96"
    "\x94\x82\xcd\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x88\xda\x93\xae\x2b\x50\x46\x33\x29\x82\xb5"
    "\x82\xc4\x82\xcb\x81\x9a\r\n";
constexpr std::string_view kLineEnd = "\r\n";

using Cell = std::array<unsigned char, 2>;
constexpr Cell kBranch = {0x84, 0xA5};      // ├ another entry of this level follows
constexpr Cell kLastBranch = {0x84, 0xA4};  // └ the last entry of this level
constexpr Cell kThrough = {0x84, 0xA0};     // │ the ancestor at this level has a later sibling
constexpr Cell kBlank = {0x20, 0x20};       // the ancestor at this level was the last

// The end of a message whose header line has no next line to give it.
constexpr std::string_view kNoNextOffset = "99999999";

struct LayoutColumns {
  std::size_t mark;
  std::size_t numberFirst;
  std::size_t numberBytes;
  bool blanksAsZeros;
  std::size_t identifier;  // 0: none
  std::size_t text;
  std::size_t stopBase;  // the text stops before stopBase - 2 * level
  bool offsets;          // the data file carries offsets rather than number and identifier
};

LayoutColumns layoutColumns(ListLayout layout) {
  switch (layout) {
    case ListLayout::Offset5:
      return {8, 9, 5, false, 0, 21, 90, true};
    case ListLayout::Offset3:
      return {8, 9, 3, false, 0, 29, 98, true};
    case ListLayout::Bare3:
      return {0, 1, 3, true, 5, 36, 98, false};
    case ListLayout::Bare5:
      return {0, 1, 5, true, 7, 38, 98, false};
  }
  return {8, 9, 5, false, 0, 21, 90, true};
}

constexpr std::size_t kIdentifierBytes = 8;
// The cache of header-list blocks: 64 blocks of 8 KiB.
constexpr std::size_t kCacheBlockBytes = 8192;
constexpr std::size_t kCachedBlocks = 64;
// Enough of a header line for every column the rules look at, the completion byte included.
constexpr std::size_t kHeadBytes = 128;

// ---- walk file ----

struct WalkChunk {
  std::uint64_t number = 0;  // chunk index
  bool loaded = false;
  std::vector<WalkEntry> entries;
  bool endsHere = false;  // the end byte follows the last entry of this chunk
};

// Reads the walk file through a buffer, with a second buffer for looking ahead.
struct WalkReader {
  platform::File& file;
  WalkChunk current;
  WalkChunk ahead;
  bool failed = false;
  int systemError = 0;  // of a failed seek or read; 0 when the file ended without its end byte
};

bool loadChunk(WalkReader& reader, WalkChunk& chunk, std::uint64_t number) {
  chunk = WalkChunk{number, false, {}, false};
  std::vector<unsigned char> bytes(kWalkChunkEntries * kWalkEntryBytes + 1);
  std::uint64_t first = number * kWalkChunkEntries * kWalkEntryBytes;
  if (reader.file.seek(static_cast<std::int64_t>(first), platform::SeekFrom::Start) < 0) {
    reader.systemError = errno;
    return false;
  }
  std::int64_t got = reader.file.read(bytes);
  if (got < 0) {
    reader.systemError = errno;
    return false;
  }
  std::size_t size = static_cast<std::size_t>(got);
  chunk.entries.reserve(kWalkChunkEntries);
  for (std::size_t at = 0; chunk.entries.size() < kWalkChunkEntries; at += kWalkEntryBytes) {
    if (at < size && bytes[at] == kWalkEnd) {
      chunk.endsHere = true;
      break;
    }
    if (at + kWalkEntryBytes > size)
      return false;  // the walk file ends without its end byte
    chunk.entries.push_back(decodeEntry(
        std::span<const unsigned char, kWalkEntryBytes>(bytes.data() + at, kWalkEntryBytes)));
  }
  chunk.loaded = true;
  return true;
}

// The entry at `index`, or nothing at the end byte (or after a failed read).
std::optional<WalkEntry> entryAt(WalkReader& reader, std::uint64_t index, bool lookingAhead) {
  std::uint64_t number = index / kWalkChunkEntries;
  WalkChunk* chunk = &reader.current;
  if (!(reader.current.loaded && reader.current.number == number)) {
    chunk = lookingAhead ? &reader.ahead : &reader.current;
    if (!(chunk->loaded && chunk->number == number) && !loadChunk(reader, *chunk, number)) {
      reader.failed = true;
      return std::nullopt;
    }
  }
  std::uint64_t within = index - number * kWalkChunkEntries;
  if (within < chunk->entries.size())
    return chunk->entries[within];
  return std::nullopt;
}

// Whether another entry of `level` follows the entry at `index` before one of a lower level.
bool hasLaterSibling(WalkReader& reader, std::uint64_t index, unsigned level) {
  for (std::uint64_t next = index + 1;; ++next) {
    std::optional<WalkEntry> entry = entryAt(reader, next, true);
    if (!entry)
      return false;
    if (entry->level <= level)
      return entry->level == level;
  }
}

// ---- header list ----

// The bytes of the header list from one header line's offset on. The list is read in blocks
// kept in a cache of fixed size, each block in the place its number picks: a list up to the
// cache's size is read once, whatever order the walk visits its lines in, and a larger one
// costs one read of a block where each header line cost a seek and a read before.
struct CachedBlock {
  std::uint64_t number = UINT64_MAX;  // UINT64_MAX: nothing read into it yet
  std::size_t fill = 0;               // bytes read; fewer than a block: the file ends here
  std::vector<unsigned char> bytes;
};

struct HeaderBytes {
  platform::File& file;
  std::array<unsigned char, kHeadBytes> head{};
  std::size_t headSize = 0;
  std::uint64_t lineStart = 0;
  std::vector<CachedBlock> cache = std::vector<CachedBlock>(kCachedBlocks);
  bool failed = false;
  int systemError = 0;  // of the failed seek or read
};

// The block holding byte `offset` of the list; nullptr after a failed seek or read.
const CachedBlock* blockOf(HeaderBytes& bytes, std::uint64_t offset) {
  std::uint64_t number = offset / kCacheBlockBytes;
  CachedBlock& block = bytes.cache[number % kCachedBlocks];
  if (block.number == number)
    return &block;
  block.number = UINT64_MAX;
  block.bytes.resize(kCacheBlockBytes);
  std::int64_t start = static_cast<std::int64_t>(number * kCacheBlockBytes);
  std::int64_t got = -1;
  if (bytes.file.seek(start, platform::SeekFrom::Start) == start)
    got = bytes.file.read(block.bytes);
  if (got < 0) {
    bytes.systemError = errno;
    bytes.failed = true;
    return nullptr;
  }
  block.number = number;
  block.fill = static_cast<std::size_t>(got);
  return &block;
}

// A byte at `index` from the line's start; -1 beyond the end of the list (or after a failure).
int byteAt(HeaderBytes& bytes, std::uint64_t index) {
  std::uint64_t offset = bytes.lineStart + index;
  const CachedBlock* block = blockOf(bytes, offset);
  if (block == nullptr)
    return -1;
  std::size_t within = static_cast<std::size_t>(offset % kCacheBlockBytes);
  return within < block->fill ? block->bytes[within] : -1;
}

void startAt(HeaderBytes& bytes, std::uint64_t offset) {
  bytes.lineStart = offset;
  bytes.headSize = 0;
  while (bytes.headSize < kHeadBytes) {
    int byte = byteAt(bytes, bytes.headSize);
    if (byte < 0)
      break;
    bytes.head[bytes.headSize++] = static_cast<unsigned char>(byte);
  }
}

int headAt(const HeaderBytes& bytes, std::size_t column) {
  return column < bytes.headSize ? bytes.head[column] : -1;
}

bool isLineEnd(int byte) {
  return byte == '\r' || byte == '\n';
}

unsigned char shown(int byte) {
  return byte < 0 ? ' ' : static_cast<unsigned char>(byte);
}

// The first byte of the line after the header line, found from column 8 on; nothing when the
// header line runs to the end of the file.
std::optional<std::uint64_t> nextLineStart(HeaderBytes& bytes) {
  for (std::uint64_t column = 8;; ++column) {
    int byte = byteAt(bytes, column);
    if (byte < 0)
      return std::nullopt;
    if (byte == '\n')
      return column + 1;
    if (byte == '\r')
      return byteAt(bytes, column + 1) == '\n' ? column + 2 : column + 1;
  }
}

// Bytes 0x81-0xEE may begin a two-byte character.
bool mayLeadDoubleByte(int byte) {
  return byte >= 0x81 && byte <= 0xEE;
}

// Appends the text from its column to the line end or the stop column; when the stop column
// would cut a two-byte character, its second byte is taken as well.
void appendText(std::string& line, const HeaderBytes& bytes, std::size_t first, std::size_t stop) {
  for (std::size_t column = 8; column < first; ++column) {
    int byte = headAt(bytes, column);
    if (byte < 0 || isLineEnd(byte))
      return;  // the header line ends before its text begins
  }
  for (std::size_t column = first; column < stop; ++column) {
    int byte = headAt(bytes, column);
    if (byte < 0 || isLineEnd(byte))
      return;
    line.push_back(static_cast<char>(byte));
  }
  int atStop = headAt(bytes, stop);
  if (atStop < 0 || isLineEnd(atStop))
    return;
  std::size_t leading = 0;
  for (std::size_t column = stop; column-- > 0 && mayLeadDoubleByte(headAt(bytes, column));)
    ++leading;
  if (leading % 2 == 1)
    line.push_back(static_cast<char>(atStop));
}

std::string shownNumber(const HeaderBytes& bytes, const LayoutColumns& columns) {
  std::string number;
  for (std::size_t i = 0; i < columns.numberBytes; ++i) {
    unsigned char byte = shown(headAt(bytes, columns.numberFirst + i));
    number.push_back(static_cast<char>(columns.blanksAsZeros && byte == ' ' ? '0' : byte));
  }
  return number;
}

std::string headColumns(const HeaderBytes& bytes, std::size_t first, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text.push_back(static_cast<char>(shown(headAt(bytes, first + i))));
  return text;
}

// ---- the two lines of an entry ----

struct TreeCells {
  std::array<Cell, kMaxStoredLevel + 1> cells;
  TreeCells() { cells.fill(kBlank); }
};

void drawCells(TreeCells& tree, unsigned level, bool laterSibling, std::string& line) {
  if (level > 0) {
    Cell& above = tree.cells[level - 1];
    if (above == kBranch)
      above = kThrough;
    else if (above == kLastBranch)
      above = kBlank;
  }
  tree.cells[level] = laterSibling ? kBranch : kLastBranch;
  for (unsigned i = 0; i <= level; ++i) {
    line.push_back(static_cast<char>(tree.cells[i][0]));
    line.push_back(static_cast<char>(tree.cells[i][1]));
  }
}

std::string threadListLine(const HeaderBytes& bytes, const LayoutColumns& columns, TreeCells& tree,
                           unsigned level, bool laterSibling) {
  std::string line;
  line.push_back(static_cast<char>(shown(headAt(bytes, columns.mark))));
  drawCells(tree, level, laterSibling, line);
  line += shownNumber(bytes, columns);
  line.push_back(' ');
  if (columns.identifier != 0) {
    line += headColumns(bytes, columns.identifier, kIdentifierBytes);
    line.push_back(' ');
  }
  appendText(line, bytes, columns.text, columns.stopBase - 2 * level);
  line += kLineEnd;
  return line;
}

std::string indexAndLevel(std::uint32_t lineIndex, unsigned level) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%05u %03u", static_cast<unsigned>(lineIndex), level);
  return text.data();
}

std::string dataFileLine(HeaderBytes& bytes, const LayoutColumns& columns, const WalkEntry& entry,
                         unsigned level) {
  std::string line;
  if (columns.offsets) {
    line += headColumns(bytes, 0, 8);
    line.push_back(' ');
    std::optional<std::uint64_t> next = nextLineStart(bytes);
    std::string following;
    for (std::uint64_t i = 0; next && i < 8; ++i) {
      int byte = byteAt(bytes, *next + i);
      if (byte < 0)
        break;
      following.push_back(static_cast<char>(byte));
    }
    line += following.size() == 8 ? following : std::string(kNoNextOffset);
  } else {
    line += shownNumber(bytes, columns);
    line.push_back(' ');
    line += headColumns(bytes, columns.identifier, kIdentifierBytes);
  }
  line.push_back(' ');
  line += indexAndLevel(entry.lineIndex, level);
  line += kLineEnd;
  return line;
}

// Puts text to an output; the put that fails first records which output and the system's
// reason (errno is taken right after it: later puts fail without calling the system).
void putTo(platform::BufferedWriter& out, std::string_view text, WriteFailure which,
           WriteResult& result) {
  bool failedBefore = out.failed();
  if (!out.put(text) && !failedBefore && result.failure == WriteFailure::None)
    result = {which, errno};
}

void flushTo(platform::BufferedWriter& out, WriteFailure which, WriteResult& result) {
  bool failedBefore = out.failed();
  if (!out.flush() && !failedBefore && result.failure == WriteFailure::None)
    result = {which, errno};
}

}  // namespace

WriteResult writeThreadList(ListLayout layout, platform::File& walkFile, platform::File& headerList,
                            platform::BufferedWriter& threadList,
                            platform::BufferedWriter& dataFile) {
  LayoutColumns columns = layoutColumns(layout);
  WalkReader reader{walkFile, {}, {}, false};
  HeaderBytes bytes{headerList};
  TreeCells tree;
  WriteResult result;
  putTo(threadList, kInstructionLine, WriteFailure::ThreadList, result);
  putTo(dataFile, kLineEnd, WriteFailure::DataFile, result);
  for (std::uint64_t index = 0; result.failure == WriteFailure::None; ++index) {
    std::optional<WalkEntry> entry = entryAt(reader, index, false);
    if (!entry)
      break;
    unsigned level = std::min<unsigned>(entry->level, kMaxStoredLevel);
    bool laterSibling = hasLaterSibling(reader, index, level);
    startAt(bytes, entry->offset);
    if (bytes.failed)
      return {WriteFailure::HeaderList, bytes.systemError};
    putTo(threadList, threadListLine(bytes, columns, tree, level, laterSibling),
          WriteFailure::ThreadList, result);
    putTo(dataFile, dataFileLine(bytes, columns, *entry, level), WriteFailure::DataFile, result);
    if (bytes.failed)
      return {WriteFailure::HeaderList, bytes.systemError};
  }
  if (reader.failed)
    return {WriteFailure::WalkFile, reader.systemError};
  flushTo(dataFile, WriteFailure::DataFile, result);
  flushTo(threadList, WriteFailure::ThreadList, result);
  return result;
}

}  // namespace threadix
