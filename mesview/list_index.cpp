// Reading header lists, thread lists and data files into ListIndex records.
#include "mesview/list_index.h"

#include <algorithm>

#include "platform/ascii.h"

namespace mesview {

namespace {

using platform::isDigit;

constexpr std::string_view kFullWidthDash = "\x81\x7c";

// A decimal number from text at position at, blanks before it skipped; nullopt without a
// digit or on overflow. at moves past the number.
std::optional<std::uint64_t> decimalField(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size() || !isDigit(text[at]))
    return std::nullopt;
  std::uint64_t value = 0;
  while (at < text.size() && isDigit(text[at])) {
    auto digit = static_cast<std::uint64_t>(text[at] - '0');
    // Tests before multiplying, so value cannot wrap. After 1844674407370955161 a digit 5 just
    // fits, giving the largest 64-bit number; with a digit 6 the bound drops to
    // 1844674407370955160 and the number is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
    ++at;
  }
  return value;
}

std::uint32_t clampedLength(std::uint64_t length) {
  // A longer line is recorded as 4294967295 bytes instead of wrapping round to a small length.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFFFFFFu));
}

}  // namespace

std::optional<LeadingOffset> leadingOffset(std::string_view line) {
  std::size_t at = 0;
  // decimalField skips leading blanks, so the first byte is tested here: an indented number is not
  // an offset.
  if (line.empty() || !isDigit(line[0]))
    return std::nullopt;
  std::optional<std::uint64_t> value = decimalField(line, at);
  // "00001234" followed by a mark gives 8 digits and the value 1234; "1234" alone is too short.
  // The digit count matters later, as it is also the column of the mark.
  if (!value || at < 8)
    return std::nullopt;
  return LeadingOffset{at, *value};
}

bool isClosingLine(std::string_view line, const LeadingOffset& offset) {
  std::string_view rest = line.substr(offset.digits);
  return rest.size() >= 3 && rest[0] == ' ' && rest.substr(1, 2) == kFullWidthDash;
}

std::optional<DataRecord> parseDataRecord(std::string_view line) {
  std::size_t at = 0;
  // The four calls share at and must stay in this order, each going on where the last one stopped.
  std::optional<std::uint64_t> start = decimalField(line, at);
  std::optional<std::uint64_t> end = decimalField(line, at);
  std::optional<std::uint64_t> index = decimalField(line, at);
  std::optional<std::uint64_t> level = decimalField(line, at);
  // A header index too large for 32 bits rejects the record, since a cut one would name another
  // message. A large level is merely held to 65535.
  if (!start || !end || !index || !level || *index > 0xFFFFFFFFu)
    return std::nullopt;
  DataRecord record;
  record.start = *start;
  record.end = *end;
  record.headerIndex = static_cast<std::uint32_t>(*index);
  record.level = static_cast<std::uint16_t>(std::min<std::uint64_t>(*level, 0xFFFF));
  return record;
}

// Offsets are counted from 0 at construction, so they match the file only if it stands at its
// start; both list readers seek there first.
LineScanner::LineScanner(platform::File& file, std::size_t prefixLimit)
    : file_(file), prefixLimit_(prefixLimit), buffer_(65536) {}

int LineScanner::peek() {
  if (position_ >= fill_) {
    // Once the end or a failure has been met, the file is not read again.
    if (atEnd_ || failed_)
      return -1;
    std::int64_t got = file_.read(buffer_);
    if (got < 0) {
      failed_ = true;
      return -1;
    }
    if (got == 0) {
      atEnd_ = true;
      return -1;
    }
    fill_ = static_cast<std::size_t>(got);
    position_ = 0;
  }
  // The buffer holds unsigned bytes, so 0xFF comes back as 255 and cannot be taken for the -1 that
  // means no byte.
  return buffer_[position_];
}

int LineScanner::get() {
  int byte = peek();
  if (byte >= 0) {
    ++position_;
    ++consumed_;
  }
  return byte;
}

bool LineScanner::next() {
  prefix_.clear();
  lineOffset_ = consumed_;
  lineLength_ = 0;
  int byte = get();
  // Nothing left before the first byte means no line, so a line end at the very end of the file
  // does not add an empty one. A last line without a line end still counts.
  if (byte < 0)
    return false;
  while (byte >= 0 && byte != '\n' && byte != '\r') {
    if (prefix_.size() < prefixLimit_)
      prefix_ += static_cast<char>(byte);
    ++lineLength_;
    byte = get();
  }
  // CR LF is taken as one line end and a lone CR as one too; peek also works when the LF lies in
  // the next buffer.
  if (byte == '\r' && peek() == '\n')
    get();
  // A line cut short by a read failure is not handed out.
  return !failed_;
}

ListIndex readHeaderList(platform::File& list) {
  ListIndex index;
  index.kind = ListKind::Header;
  if (list.seek(0, platform::SeekFrom::Start) != 0) {
    index.readFailed = true;
    return index;
  }
  LineScanner lines(list);
  std::uint32_t lineNumber = 0;
  bool waitingForEnd = false;
  while (lines.next()) {
    ++lineNumber;
    if (lineNumber == 1)
      continue;
    std::optional<LeadingOffset> offset = leadingOffset(lines.prefix());
    if (!offset)
      continue;
    // This line's offset is where the message before it ends. It is done ahead of the next test
    // because a closing line makes no entry of its own but still ends the last message.
    if (waitingForEnd) {
      index.entries.back().end = offset->value;
      waitingForEnd = false;
    }
    if (isClosingLine(lines.prefix(), *offset) || lines.length() <= offset->digits)
      continue;
    ListEntry entry;
    entry.lineOffset = lines.offset();
    entry.lineLength = clampedLength(lines.length());
    entry.lineNumber = lineNumber;
    entry.markColumn = static_cast<std::uint32_t>(offset->digits);
    entry.mark = lines.prefix()[offset->digits];
    entry.start = offset->value;
    // Stands until a later line with an offset replaces it.
    entry.end = kToEndOfLog;
    entry.headerIndex = lineNumber - 2;
    index.entries.push_back(entry);
    waitingForEnd = true;
  }
  index.readFailed = lines.failed();
  return index;
}

ListIndex readThreadList(platform::File& list, platform::File& data) {
  ListIndex index;
  index.kind = ListKind::Thread;
  if (list.seek(0, platform::SeekFrom::Start) != 0 ||
      data.seek(0, platform::SeekFrom::Start) != 0) {
    index.readFailed = true;
    return index;
  }
  LineScanner listLines(list);
  LineScanner dataLines(data);
  std::uint32_t lineNumber = 0;
  while (listLines.next()) {
    ++lineNumber;
    // Both scanners advance before any line is skipped, which keeps line k of the list paired with
    // line k of the data file.
    if (!dataLines.next())
      break;
    if (lineNumber == 1)
      continue;
    std::optional<DataRecord> record = parseDataRecord(dataLines.prefix());
    // An empty list line has no byte 0 to take the mark from.
    if (!record || listLines.length() == 0)
      continue;
    ListEntry entry;
    entry.lineOffset = listLines.offset();
    entry.lineLength = clampedLength(listLines.length());
    entry.lineNumber = lineNumber;
    entry.markColumn = 0;
    entry.mark = listLines.prefix()[0];
    entry.start = record->start;
    entry.end = record->end;
    entry.headerIndex = record->headerIndex;
    entry.level = record->level;
    index.entries.push_back(entry);
  }
  index.readFailed = listLines.failed() || dataLines.failed();
  return index;
}

std::string readListLine(platform::File& list, const ListEntry& entry, std::size_t limit) {
  std::size_t length = std::min<std::size_t>(entry.lineLength, limit);
  std::string bytes(length, '\0');
  if (list.seek(static_cast<std::int64_t>(entry.lineOffset), platform::SeekFrom::Start) < 0)
    return {};
  std::int64_t got = list.read(
      std::span<unsigned char>(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
  if (got < 0)
    return {};
  // A read may give fewer bytes than asked for; the unused zero bytes are cut off.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace mesview
