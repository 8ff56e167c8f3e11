// Header index: line splitting of a header list, layout detection and record collection.
//
// A line ends at CR, at LF, or at CR LF; lines are split only there, whatever their length, and
// only the first bytes of each line are kept, since every test looks at the first 34 columns.
#include "threadix/header_index.h"

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/ascii.h"

namespace threadix {

namespace {

using platform::isCapital;
using platform::isDigit;

constexpr std::size_t kHeadBytes = 40;
constexpr std::size_t kReadBlock = 65536;
constexpr std::size_t kDetectionLength = 34;
constexpr std::size_t kCollectionLength = 33;
constexpr std::size_t kSpillBlock = 128;

struct ListLine {
  std::uint64_t offset = 0;  // byte offset of the line's first byte
  std::uint64_t length = 0;  // bytes with the line end
  std::array<unsigned char, kHeadBytes> head{};
  std::size_t headSize = 0;

  int at(std::size_t column) const { return column < headSize ? head[column] : -1; }
  std::span<const unsigned char> from(std::size_t column) const {
    return column < headSize ? std::span(head.data() + column, headSize - column)
                             : std::span<const unsigned char>();
  }
};

struct LineSplitter {
  platform::File& file;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(kReadBlock);
  std::size_t fill = 0;
  std::size_t position = 0;
  std::uint64_t consumed = 0;
  bool atEnd = false;
  bool failed = false;
  int systemError = 0;  // of the failed read
};

// The next byte of the file without taking it; -1 at the end (or after a failed read).
int peekByte(LineSplitter& splitter) {
  if (splitter.position == splitter.fill) {
    if (splitter.atEnd)
      return -1;
    std::int64_t got = splitter.file.read(splitter.buffer);
    if (got <= 0) {
      if (got < 0)
        splitter.systemError = errno;
      splitter.failed = got < 0;
      splitter.atEnd = true;
      return -1;
    }
    splitter.fill = static_cast<std::size_t>(got);
    splitter.position = 0;
  }
  return splitter.buffer[splitter.position];
}

void takeByte(LineSplitter& splitter, ListLine& line, int byte) {
  if (line.headSize < kHeadBytes)
    line.head[line.headSize++] = static_cast<unsigned char>(byte);
  ++line.length;
  ++splitter.position;
  ++splitter.consumed;
}

bool nextLine(LineSplitter& splitter, ListLine& line) {
  line = ListLine{};
  line.offset = splitter.consumed;
  int byte = peekByte(splitter);
  if (byte < 0)
    return false;
  while (byte >= 0) {
    takeByte(splitter, line, byte);
    if (byte == '\n')
      break;
    if (byte == '\r') {
      if (peekByte(splitter) == '\n')
        takeByte(splitter, line, '\n');
      break;
    }
    byte = peekByte(splitter);
  }
  return true;
}

bool passesCommonTest(const ListLine& line, std::size_t minimumLength) {
  int column11 = line.at(11);
  return line.length >= minimumLength && (isDigit(column11) || column11 == '*');
}

std::optional<ListLayout> detectLayout(const ListLine& line) {
  if (!passesCommonTest(line, kDetectionLength))
    return std::nullopt;
  if (isDigit(line.at(0)) && isDigit(line.at(7)))
    return line.at(19) == '/' ? ListLayout::Offset3 : ListLayout::Offset5;
  int column7 = line.at(7);
  if (!isDigit(line.at(23)) || !(column7 == '*' || isCapital(column7)))
    return std::nullopt;
  return isDigit(line.at(5)) ? ListLayout::Bare5 : ListLayout::Bare3;
}

struct FieldColumns {
  std::size_t number;
  std::size_t parent;
};

// A line of an offset list that begins with nine digits carries an offset of 100,000,000 or
// more (the closing line included): the data file's eight-digit fields would cut it, and the
// copier would then cut the wrong bytes, so such a list is refused.
bool hasWideOffset(ListLayout layout, const ListLine& line) {
  if (layout != ListLayout::Offset5 && layout != ListLayout::Offset3)
    return false;
  for (std::size_t column = 0; column < 9; ++column) {
    if (!isDigit(line.at(column)))
      return false;
  }
  return true;
}

FieldColumns fieldColumns(ListLayout layout) {
  switch (layout) {
    case ListLayout::Offset5:
      return {9, 15};
    case ListLayout::Offset3:
      return {9, 12};
    case ListLayout::Bare5:
      return {1, 28};
    case ListLayout::Bare3:
      return {1, 26};
  }
  return {9, 15};
}

std::uint32_t lineIndexOf(std::uint64_t lineNumber) {
  return lineNumber == 0 ? kFirstLineIndex : static_cast<std::uint32_t>(lineNumber - 1);
}

// Gathers the records of a table: the first 4095 in memory, the rest in blocks to the spill.
struct Collector {
  HeaderTable& table;
  platform::File& spill;
  std::vector<HeaderRecord> block;
  std::uint64_t spilled = 0;
};

bool writeBlock(Collector& collector) {
  if (collector.block.empty())
    return true;
  bool written = writeSpill(collector.spill, collector.spilled, collector.block);
  if (!written)
    collector.table.systemError = errno;
  collector.spilled += collector.block.size();
  collector.block.clear();
  return written;
}

bool append(Collector& collector, const HeaderRecord& record) {
  if (collector.table.memory.size() < kMemorySlots) {
    collector.table.memory.push_back(record);
  } else {
    collector.block.push_back(record);
    if (collector.block.size() == kSpillBlock && !writeBlock(collector))
      return false;
  }
  ++collector.table.count;
  return true;
}

}  // namespace

std::uint32_t readNumberField(std::span<const unsigned char> bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 5; ++i) {
    unsigned char byte = bytes[i];
    if (byte == ' ') {
      if (value != 0)
        break;
      continue;
    }
    if (!isDigit(byte))
      break;
    value = value * 10 + static_cast<std::uint32_t>(byte - '0');
  }
  return value;
}

namespace {

// Reads lines up to the first that shows the list's layout (only lines that begin in the
// first kDetectionBytes bytes are tried); line and lineNumber are then that line and its
// number. The layout, or nothing when no line showed one or the read failed.
std::optional<ListLayout> findLayout(LineSplitter& splitter, ListLine& line,
                                     std::uint64_t& lineNumber) {
  for (lineNumber = 0; nextLine(splitter, line); ++lineNumber) {
    if (line.offset >= kDetectionBytes)
      return std::nullopt;
    if (std::optional<ListLayout> layout = detectLayout(line))
      return layout;
  }
  return std::nullopt;
}

// The record of a header line of the layout.
HeaderRecord recordOf(const ListLine& line, FieldColumns columns, std::uint64_t lineNumber) {
  HeaderRecord record;
  record.number = readNumberField(line.from(columns.number));
  record.parent = readNumberField(line.from(columns.parent));
  record.offset = line.offset;
  record.lineIndex = lineIndexOf(lineNumber);
  return record;
}

// Collects the records of the header lines from line (the one that showed the layout, number
// lineNumber) to the end of the list.
BuildResult collectRecords(LineSplitter& splitter, ListLine& line, std::uint64_t lineNumber,
                           ListLayout layout, Collector& collector) {
  const FieldColumns columns = fieldColumns(layout);
  do {
    if (hasWideOffset(layout, line))
      return {BuildStatus::OffsetTooWide, layout};
    if (passesCommonTest(line, kCollectionLength)) {
      if (lineNumber > kLineIndexLimit)
        return {BuildStatus::TooLong, layout};
      if (!append(collector, recordOf(line, columns, lineNumber)))
        return {BuildStatus::SpillFailed, layout, collector.table.systemError};
    }
    ++lineNumber;
  } while (nextLine(splitter, line));
  if (splitter.failed)
    return {BuildStatus::ReadFailed, layout, splitter.systemError};
  if (!writeBlock(collector))
    return {BuildStatus::SpillFailed, layout, collector.table.systemError};
  return {BuildStatus::Built, layout};
}

}  // namespace

BuildResult buildHeaderTable(platform::File& headerList, platform::File& spill,
                             HeaderTable& table) {
  table.memory.clear();
  table.memory.reserve(kMemorySlots);
  table.count = 0;
  table.spill = &spill;
  LineSplitter splitter{headerList};
  ListLine line;
  std::uint64_t lineNumber = 0;
  std::optional<ListLayout> layout = findLayout(splitter, line, lineNumber);
  if (splitter.failed)
    return {BuildStatus::ReadFailed, ListLayout::Offset5, splitter.systemError};
  if (!layout)
    return {BuildStatus::NoHeader};
  Collector collector{table, spill, {}};
  collector.block.reserve(kSpillBlock);
  return collectRecords(splitter, line, lineNumber, *layout, collector);
}

}  // namespace threadix
