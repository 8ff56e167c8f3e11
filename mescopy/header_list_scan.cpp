// Reading the marks of a header list a block at a time.
#include "mescopy/header_list_scan.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "mescopy/list_reader.h"
#include "platform/ascii.h"
#include "platform/byte_masks.h"

namespace mescopy {

namespace {

using platform::isDigit;

constexpr char kEndOfFileMark = 0x1A;
constexpr std::size_t kMarkColumn = 8;

// Offsets of a log below 1 GB have at most nine digits.
constexpr std::size_t kQuickDigits = 9;

// The digits at the start of a line, up to nine.
std::uint64_t leadingDigits(const char* line) {
  std::uint64_t value = 0;
  for (std::size_t at = 0; at < kQuickDigits && isDigit(line[at]); ++at)
    value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
  return value;
}

// Whether the eight bytes at `bytes` are all decimal digits, tested at once: a byte below '0'
// sets its top bit when '0' is taken away, one above '9' when 0x46 is added (or, past 0xB9,
// when '0' is taken away). The lowest byte that is no digit is always caught, since every
// byte below it is a digit and neither borrows nor carries into it.
bool eightDigits(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  std::uint64_t below = word - 0x3030303030303030u;
  std::uint64_t above = word + 0x4646464646464646u;
  return ((below | above) & 0x8080808080808080u) == 0;
}

// The mark column of a line that begins with an offset of up to nine digits followed within
// the line by something else: 8, or 9 after nine digits; 0 for any other line.
std::size_t quickMarkColumn(const char* line, std::size_t length) {
  if (length <= kMarkColumn || !isDigit(line[0]))
    return 0;
  if (!isDigit(line[kMarkColumn]))
    return kMarkColumn;  // the digits at the start end before column 8
  if (length > kQuickDigits && !isDigit(line[kQuickDigits]) && eightDigits(line))
    return kQuickDigits;
  return 0;
}

// The table being built, line by line, as headerListSelection builds it.
struct Builder {
  bool quickMarks = true;  // the mark is neither CR nor LF (see the header)
  HeaderListEntries entries;
  // The last line with an offset: its offset, or (when lastIsQuick) its first nine bytes,
  // read only at the end.
  bool lastIsQuick = false;
  char lastDigits[kQuickDigits] = {};
  HeaderListScan scan;

  void takeParsed(bool hasOffset, std::uint64_t offset, int lineMark) {
    if (hasOffset) {
      scan.listEnd = {true, offset};
      lastIsQuick = false;
    }
    entries.take(lineMark, [offset] { return offset; });
  }

  // A line whose offset's digits end before `markColumn`, which holds no digit.
  void takeQuick(const char* line, std::size_t markColumn) {
    std::memcpy(lastDigits, line, kQuickDigits);
    lastIsQuick = true;
    scan.listEnd.known = true;
    entries.take(static_cast<unsigned char>(line[markColumn]),
                 [line] { return leadingDigits(line); });
  }

  // The line [line, line + length), with its LF when it has one; its bytes may be changed.
  void take(char* line, std::size_t length) {
    if (std::size_t markColumn = quickMarks ? quickMarkColumn(line, length) : 0; markColumn != 0) {
      takeQuick(line, markColumn);
      return;
    }
    if (length >= 2 && line[length - 1] == '\n' && line[length - 2] == '\r') {
      line[length - 2] = '\n';
      --length;
    }
    TitleLine parsed = parseTitleLine(std::string_view(line, length));
    takeParsed(parsed.hasOffset, parsed.offset, parsed.mark);
  }

  HeaderListScan finish() {
    if (lastIsQuick)
      scan.listEnd.offset = leadingDigits(lastDigits);
    scan.table = std::move(entries.table);
    return std::move(scan);
  }
};

// A bit for each of the 64 bytes at `bytes` that is a LF.
std::uint64_t lineFeedMask64(const char* bytes) {
  return platform::equalMask64(reinterpret_cast<const unsigned char*>(bytes), '\n');
}

// Hands each line of data[0, to) that ends with a LF to the builder; returns where the line
// that has no LF yet begins. The first `searched` bytes are known to hold no LF.
std::size_t takeLines(Builder& builder, char* data, std::size_t searched, std::size_t to) {
  std::size_t lineStart = 0;
  std::size_t at = searched;
  // 64 bytes a step: one mask of their LFs, then a line for each of its bits.
  constexpr std::size_t kStep = platform::kMaskStep;
  for (; to - at >= kStep; at += kStep) {
    for (std::uint64_t mask = lineFeedMask64(data + at); mask != 0; mask &= mask - 1) {
      std::size_t end = at + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
      builder.take(data + lineStart, end - lineStart);
      lineStart = end;
    }
  }
  for (; at < to; ++at) {
    if (data[at] == '\n') {
      builder.take(data + lineStart, at + 1 - lineStart);
      lineStart = at + 1;
    }
  }
  return lineStart;
}

struct ListBuffer {
  std::vector<char> bytes;
  std::size_t fill = 0;  // bytes before the end of the file or a 0x1A byte
  bool atEnd = false;
};

// Reads after the `kept` bytes at the buffer's start (which grows when they fill it); false at
// the end of the file, at a 0x1A byte, or on failure (noted in the scan).
bool readMore(platform::File& file, ListBuffer& buffer, std::size_t kept, HeaderListScan& scan) {
  if (kept == buffer.bytes.size())
    buffer.bytes.resize(buffer.bytes.size() * 2);
  auto into = std::span(reinterpret_cast<unsigned char*>(buffer.bytes.data()) + kept,
                        buffer.bytes.size() - kept);
  buffer.fill = kept;
  std::int64_t got = file.read(into);
  if (got <= 0) {
    if (got < 0) {
      scan.failed = true;
      scan.systemError = errno;
    }
    buffer.atEnd = true;
    return false;
  }
  auto added = static_cast<std::size_t>(got);
  const void* mark = std::memchr(buffer.bytes.data() + kept, kEndOfFileMark, added);
  buffer.fill = kept + added;
  if (mark != nullptr) {
    buffer.fill = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer.bytes.data());
    buffer.atEnd = true;
  }
  return true;
}

}  // namespace

HeaderListScan scanHeaderList(platform::File& file, char mark, std::size_t capacity) {
  Builder builder;
  builder.entries.mark = static_cast<unsigned char>(mark);
  builder.quickMarks = mark != '\r' && mark != '\n';
  ListBuffer buffer;
  buffer.bytes.resize(std::max<std::size_t>(capacity, 16));
  std::size_t kept = 0;  // the start of the buffer holds a line without its LF yet
  for (;;) {
    bool more = readMore(file, buffer, kept, builder.scan);
    std::size_t tail = takeLines(builder, buffer.bytes.data(), kept, buffer.fill);
    kept = buffer.fill - tail;
    if (!more || buffer.atEnd)
      break;
    std::memmove(buffer.bytes.data(), buffer.bytes.data() + tail, kept);
  }
  // The last line, without a LF (also one cut short by a failed read).
  if (kept > 0)
    builder.take(buffer.bytes.data() + (buffer.fill - kept), kept);
  return builder.finish();
}

}  // namespace mescopy
