// Writing the type-m and type-h header lists in one pass over the log.
//
// Offsets are the reader's 64-bit consumed count, written with at least eight digits (more
// when they need more), so a log of 4 GiB or more is listed with its true offsets.
#include "tabulo32/header_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "tabulo32/decimal.h"
#include "tabulo32/header_tests.h"

namespace tabulo32 {

namespace {

// "Ver 1.3 ★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★"
constexpr std::string_view kFirstLine =
    "Ver 1.3 "
    "\x81\x9a\x95\x5c\x8e\xa6\x82\xb5\x82\xbd\x82\xa2\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57"
    "\x82\xf0\x8d\xb6\x83\x5f\x83\x75\x83\x8b\x83\x4e\x83\x8a\x83\x62\x83\x4e(\x96\x94\x82\xcd"
    "\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x88\xda\x93\xae+PF3)\x82\xb5\x82\xc4\x82\xcb\x81\x9a\n";

// One full-width dash "－"; the closing line holds 35 of them.
constexpr std::string_view kFullWidthDash = "\x81\x7c";
constexpr int kClosingDashes = 35;

// One list line under construction. A line holds at most an offset, a few fixed fields and
// 298 bytes of a header, so the fixed capacity is never reached; appends beyond it would be
// cut, never written past the end.
struct ListLine {
  std::array<char, 512> bytes;
  std::size_t length = 0;

  void append(const char* data, std::size_t count) {
    count = std::min(count, bytes.size() - length);
    std::memcpy(bytes.data() + length, data, count);
    length += count;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void append(std::size_t count, char byte) {
    count = std::min(count, bytes.size() - length);
    std::memset(bytes.data() + length, byte, count);
    length += count;
  }
  void push_back(char byte) {
    if (length < bytes.size())
      bytes[length++] = byte;
  }
  void clear() { length = 0; }
  std::string_view view() const { return {bytes.data(), length}; }
};

void appendBytes(ListLine& out, Line bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The number of decimal digits of value, at least width.
std::size_t digitCount(std::uint64_t value, std::size_t width) {
  std::uint64_t limit = 1;
  for (std::size_t i = 0; i < width; ++i) limit *= 10;
  if (value < limit)
    return width;
  std::size_t count = width;
  for (value /= limit; value != 0; value /= 10) ++count;
  return count;
}

// The two digits of each number 0-99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// value in decimal with leading zeros to at least width digits, written from the right two
// digits at a time.
void appendPadded(ListLine& out, std::uint64_t value, std::size_t width) {
  std::size_t count = digitCount(value, width);
  if (count > out.bytes.size() - out.length)
    return;
  std::size_t at = out.length + count;
  for (; at >= out.length + 2; value /= 100) {
    at -= 2;
    std::memcpy(out.bytes.data() + at, kDigitPairs + value % 100 * 2, 2);
  }
  if (at > out.length)
    out.bytes[--at] = static_cast<char>('0' + value % 10);
  out.length += count;
}

// A message number as the lists print it: unsigned, at least width digits.
void appendNumber(ListLine& out, std::int32_t value, std::size_t width) {
  appendPadded(out, static_cast<std::uint32_t>(value), width);
}

// The columns [begin, end) of a line's text; columns past the text are shown as spaces.
// The fields are a few bytes of fixed width, so the common case, a field that lies whole in
// the text, is one copy of a known size.
void appendColumns(ListLine& out, Line text, std::size_t begin, std::size_t end) {
  std::size_t width = end - begin;
  if (end <= text.size() && width <= out.bytes.size() - out.length) {
    std::memcpy(out.bytes.data() + out.length, text.data() + begin, width);
    out.length += width;
    return;
  }
  for (std::size_t column = begin; column < end; ++column)
    out.push_back(column < text.size() ? static_cast<char>(text[column]) : ' ');
}

// The header as a list sees it: at most its first 298 bytes, or 299 when byte 298 is its LF.
// Returns the text without the LF; a header cut short gets a LF of its own in the list.
Line listedHeaderText(Line header) {
  Line text = lineText(header);
  return text.first(std::min(text.size(), kListedHeaderBytes));
}

// Keeps a header's listed text in held, for the lines read after it.
Line holdHeader(Line text, LineBuffer& held) {
  std::memcpy(held.bytes.data(), text.data(), text.size());
  held.length = text.size();
  return held.view();
}

// The header's text from column to its end, then the line end.
void appendTail(ListLine& out, Line text, std::size_t column) {
  if (column < text.size())
    appendBytes(out, text.subspan(column));
  out.push_back('\n');
}

void writeLine(TextOutput& output, const ListLine& line) {
  output.put(line.view());
}

// The line after a header, which must not disturb the header's view: a line that lies whole
// in the block leaves it alone; otherwise the header is copied into held first.
Line readLineAfterHeader(LineReader& reader, Line& headerText, LineBuffer& held,
                         LineBuffer& spill) {
  Line line;
  if (readLineInBlock(reader, line))
    return line;
  headerText = holdHeader(headerText, held);
  return readLineView(reader, spill);
}

void appendOffsetAndMark(ListLine& out, std::uint64_t offset, std::int32_t number,
                         const CallSettings& settings) {
  appendPadded(out, offset, 8);
  out.push_back(number > settings.markLimit ? '*' : ' ');
}

// A three-digit header: the name at columns 20-35 and the text from 38 when column 8 is a
// space, else the name at 18-33 and the text from 35.
void formatThreeDigitLine(ListLine& out, std::uint64_t offset, Line header, std::int32_t number,
                          Line dateLine, const CallSettings& settings) {
  std::int32_t reply = fieldNumber(dateLine, 23, 28);
  bool wide = columnByte(header, 8) == ' ';
  std::size_t nameColumn = wide ? 20 : 18;
  std::size_t textColumn = wide ? 38 : 35;
  appendOffsetAndMark(out, offset, number, settings);
  appendNumber(out, number, 5);
  if (reply != 0) {
    out.push_back(' ');
    appendNumber(out, reply, 5);
    out.push_back(' ');
  } else {
    out.append(7, ' ');
  }
  appendColumns(out, header, nameColumn, nameColumn + 16);
  out.push_back(' ');
  appendTail(out, header, textColumn);
}

// A five-digit header: its columns 0-4 and the date line's reply columns 23-27 as they are.
void formatFiveDigitLine(ListLine& out, std::uint64_t offset, Line header, std::int32_t number,
                         Line dateLine, const CallSettings& settings) {
  appendOffsetAndMark(out, offset, number, settings);
  appendColumns(out, header, 0, 5);
  out.push_back(' ');
  appendColumns(out, dateLine, 23, 28);
  out.push_back(' ');
  appendTail(out, header, 22);
}

}  // namespace

void writeFirstLine(TextOutput& output) {
  output.put(kFirstLine);
}

void writeClosingLine(TextOutput& output, std::uint64_t listEnd) {
  ListLine line;
  appendPadded(line, listEnd, 8);
  line.push_back(' ');
  for (int i = 0; i < kClosingDashes; ++i) line.append(kFullWidthDash);
  line.push_back('\n');
  writeLine(output, line);
}

std::uint64_t writePlainList(LineReader& reader, TextOutput& output, const CallSettings& settings) {
  writeFirstLine(output);
  LineBuffer spill;
  LineBuffer held;
  ListLine listLine;
  bool started = false;
  std::int32_t listed = 0;
  for (;;) {
    // Only a line with "/" at column 3 or 5 may be a header.
    skipToMarkedLine(reader, '/', 3, 5);
    std::uint64_t offset = nextLineOffset(reader);
    Line line = readLineView(reader, spill);
    if (line.empty())
      break;
    Line headerText = listedHeaderText(line);
    PlainHeader header = plainHeader(headerText);
    if (header.form == PlainForm::none)
      continue;
    Line dateLine = readLineAfterHeader(reader, headerText, held, spill);
    if (dateLine.empty())
      break;
    Line dateText = lineText(dateLine);
    if (!isDateLine(dateText))
      continue;
    if (!started && header.number >= settings.firstNumber)
      started = true;
    if (!started)
      continue;
    if (listed >= settings.count)
      return offset;
    ++listed;
    listLine.clear();
    if (header.form == PlainForm::threeDigit)
      formatThreeDigitLine(listLine, offset, headerText, header.number, dateText, settings);
    else
      formatFiveDigitLine(listLine, offset, headerText, header.number, dateText, settings);
    writeLine(output, listLine);
  }
  return nextLineOffset(reader);
}

namespace {

// A reference in a header's text: "#" and a number, or "Re", any one byte and a number, at
// one of the text's first 40 positions; the number is read from at most three bytes.
std::int32_t subjectReference(Line text) {
  for (std::size_t at = 0; at < 40 && at < text.size(); ++at) {
    // Only "#", "R" and "r" may begin a reference; "R" | 0x20 is "r".
    if (text[at] != '#' && (text[at] | 0x20) != 'r')
      continue;
    if (text[at] == '#') {
      std::int32_t value = fieldNumber(text, at + 1, at + 4);
      if (value != 0)
        return value;
    }
    if ((text[at] == 'R' || text[at] == 'r') &&
        (columnByte(text, at + 1) == 'E' || columnByte(text, at + 1) == 'e')) {
      std::int32_t value = fieldNumber(text, at + 3, at + 6);
      if (at + 2 < text.size() && value != 0)
        return value;
    }
  }
  return 0;
}

// A reference in a body line: "#" and a number at one of its first ten positions.
std::int32_t bodyReference(Line text) {
  Line searched = text.first(std::min<std::size_t>(text.size(), 10));
  for (std::size_t at = 0; at < searched.size(); ++at) {
    const void* hash = std::memchr(searched.data() + at, '#', searched.size() - at);
    if (hash == nullptr)
      return 0;
    at = static_cast<std::size_t>(static_cast<const unsigned char*>(hash) - searched.data());
    std::int32_t value = fieldNumber(text, at + 1, at + 4);
    if (value != 0)
      return value;
  }
  return 0;
}

void formatHLayoutLine(ListLine& out, std::uint64_t offset, Line header, std::int32_t reference) {
  appendPadded(out, offset, 8);
  out.push_back(' ');
  appendColumns(out, header, 0, 3);
  if (reference != 0) {
    out.push_back(' ');
    appendNumber(out, reference, 3);
    out.push_back(' ');
  } else {
    out.append(5, ' ');
  }
  appendColumns(out, header, 9, 20);
  out.push_back(' ');
  appendColumns(out, header, 23, 31);
  out.push_back(' ');
  appendTail(out, header, 37);
}

}  // namespace

std::uint64_t writeHLayoutList(LineReader& reader, TextOutput& output,
                               const CallSettings& settings) {
  writeFirstLine(output);
  LineBuffer spill;
  LineBuffer held[2];
  int current = 0;
  bool pending = false;  // held[current] is a header met while looking for a reference
  std::uint64_t pendingOffset = 0;
  ListLine listLine;
  for (;;) {
    std::uint64_t offset;
    Line headerText;
    if (pending) {
      pending = false;
      offset = pendingOffset;
      headerText = held[current].view();
    } else {
      // Only a line with "[" at column 5 may be a header.
      skipToMarkedLine(reader, '[', 5, 5);
      offset = nextLineOffset(reader);
      Line line = readLineView(reader, spill);
      if (line.empty())
        break;
      headerText = listedHeaderText(line);
      if (!isHLayoutHeader(headerText))
        continue;
      headerText = holdHeader(headerText, held[current]);
    }
    std::int32_t number = hLayoutHeaderNumber(headerText);
    if (number > settings.lastNumber)
      return offset;
    if (number < settings.firstNumber)
      continue;
    Line subject = headerText.size() > 37 ? headerText.subspan(37) : Line();
    std::int32_t reference = subjectReference(subject);
    // No reference in the subject: look into the first two body lines. A header met there
    // ends the search and is listed in its turn; the end of the input ends it too.
    for (int bodyLine = 0; reference == 0 && bodyLine < 2; ++bodyLine) {
      std::uint64_t lineOffset = nextLineOffset(reader);
      Line line = readLineView(reader, spill);
      if (line.empty())
        break;
      Line text = lineText(line);
      Line asHeader = listedHeaderText(line);
      if (isHLayoutHeader(asHeader)) {
        holdHeader(asHeader, held[1 - current]);
        pending = true;
        pendingOffset = lineOffset;
        break;
      }
      reference = bodyReference(text);
    }
    listLine.clear();
    formatHLayoutLine(listLine, offset, headerText, reference);
    writeLine(output, listLine);
    if (pending)
      current = 1 - current;
  }
  return nextLineOffset(reader);
}

}  // namespace tabulo32
