// The line copier over the MES File.
#include "mescopy/message_copier.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "mescopy/lone_lf_scan.h"

namespace mescopy {

namespace {

constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr std::uint64_t kWholeFile = std::numeric_limits<std::uint64_t>::max();
// The first read after a seek takes this much; each read after it twice as much as the one
// before, up to the buffer's size. A copy of a few short messages then reads a few pages at
// each of them instead of a whole buffer, and a long copy soon reads whole buffers.
constexpr std::size_t kFirstReadAfterSeek = 8 << 10;

// Reads the next block; false at the end of the file, at a 0x1A byte, or on failure.
bool refill(MesReader& reader) {
  if (reader.atEnd)
    return false;
  reader.blockStart += reader.blockLength;
  reader.blockLength = 0;
  std::size_t wanted = std::min(reader.buffer.size(), reader.nextRead);
  reader.nextRead = std::min(reader.buffer.size(), wanted * 2);
  std::int64_t got = reader.file.read(std::span<unsigned char>(reader.buffer).first(wanted));
  if (got <= 0) {
    if (got < 0 && !reader.failed)
      reader.readError = errno;
    bool cutShort = got == 0 && reader.blockStart < reader.expectedSize;
    if (cutShort && !reader.failed)
      reader.readError = 0;
    reader.failed = reader.failed || got < 0 || cutShort;
    reader.atEnd = true;
    reader.fill = reader.position = 0;
    return false;
  }
  reader.blockLength = static_cast<std::size_t>(got);
  reader.fill = reader.blockLength;
  reader.position = 0;
  const void* mark = std::memchr(reader.buffer.data(), kEndOfFileMark, reader.fill);
  if (mark != nullptr) {
    reader.fill =
        static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - reader.buffer.data());
    reader.atEnd = true;
  }
  return reader.fill > 0;
}

bool hasBytes(MesReader& reader) {
  return reader.position < reader.fill || refill(reader);
}

// Writes bytes read from the file, each lone LF as CR LF. Runs of bytes without a lone LF
// (a whole block of a CR LF file) go out in one piece.
void emit(MesReader& reader, platform::BufferedWriter& out, std::span<const unsigned char> bytes) {
  static constexpr unsigned char kCrLf[] = {'\r', '\n'};
  std::size_t runStart = 0;
  for (;;) {
    std::size_t lf = findLoneLf(bytes, runStart, reader.lastWasCr);
    if (lf == bytes.size())
      break;
    out.put(bytes.subspan(runStart, lf - runStart));
    out.put(kCrLf);
    runStart = lf + 1;
  }
  out.put(bytes.subspan(runStart));
  if (!bytes.empty())
    reader.lastWasCr = bytes.back() == '\r';
}

// Takes up to `count` bytes from the buffer and writes them.
std::size_t passOn(MesReader& reader, platform::BufferedWriter& out, std::size_t count) {
  auto bytes = std::span<const unsigned char>(reader.buffer).subspan(reader.position, count);
  emit(reader, out, bytes);
  reader.position += count;
  return count;
}

}  // namespace

MesReader::MesReader(platform::File& input, std::size_t capacity)
    : file(input), buffer(std::max<std::size_t>(capacity, 16)), nextRead(buffer.size()) {}

bool seekTo(MesReader& reader, std::uint64_t offset) {
  reader.lastWasCr = false;
  if (!reader.failed && offset >= reader.blockStart && offset - reader.blockStart < reader.fill) {
    reader.position = static_cast<std::size_t>(offset - reader.blockStart);
    return true;
  }
  reader.fill = reader.position = 0;
  reader.blockStart = offset;
  reader.blockLength = 0;
  reader.nextRead = kFirstReadAfterSeek;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    reader.readError = EINVAL;  // no file has such an offset
    reader.failed = true;
    reader.atEnd = true;
    return false;
  }
  if (reader.file.seek(static_cast<std::int64_t>(offset), platform::SeekFrom::Start) < 0) {
    reader.readError = errno;
    reader.failed = true;
    reader.atEnd = true;
    return false;
  }
  reader.atEnd = false;
  return true;
}

std::uint64_t copyLines(MesReader& reader, platform::BufferedWriter& out, std::uint64_t limit) {
  if (limit == 0)
    return 0;
  std::uint64_t consumed = 0;
  // Every byte before the range's last one belongs to a line begun within the range.
  while (consumed < limit - 1 && hasBytes(reader)) {
    std::size_t available = reader.fill - reader.position;
    std::uint64_t wanted = limit - 1 - consumed;
    consumed +=
        passOn(reader, out, static_cast<std::size_t>(std::min<std::uint64_t>(available, wanted)));
  }
  // Then the rest of the line that holds the range's last byte, through its LF.
  while (hasBytes(reader)) {
    std::size_t available = reader.fill - reader.position;
    const void* found = std::memchr(reader.buffer.data() + reader.position, '\n', available);
    if (found != nullptr) {
      std::size_t through = static_cast<std::size_t>(static_cast<const unsigned char*>(found) -
                                                     (reader.buffer.data() + reader.position)) +
                            1;
      consumed += passOn(reader, out, through);
      break;
    }
    consumed += passOn(reader, out, available);
  }
  return consumed;
}

void copyEntries(MesReader& reader, platform::BufferedWriter& out,
                 std::span<const SelectionEntry> table) {
  for (const SelectionEntry& entry : table) {
    if (entry.end <= entry.start)
      continue;  // a range without an end beyond its start holds no message
    if (!seekTo(reader, entry.start))
      return;
    copyLines(reader, out, entry.end - entry.start);
    if (reader.failed || out.failed())
      return;
  }
}

void copyAllBut(MesReader& reader, platform::BufferedWriter& out,
                std::vector<SelectionEntry> table) {
  std::stable_sort(
      table.begin(), table.end(),
      [](const SelectionEntry& a, const SelectionEntry& b) { return a.start < b.start; });
  if (!seekTo(reader, 0))
    return;
  std::uint64_t position = 0;
  for (const SelectionEntry& entry : table) {
    if (entry.start > position)
      position += copyLines(reader, out, entry.start - position);
    if (entry.end > position) {
      if (!seekTo(reader, entry.end))
        return;
      position = entry.end;
    }
    if (reader.failed || out.failed())
      return;
  }
  copyLines(reader, out, kWholeFile);
}

}  // namespace mescopy
