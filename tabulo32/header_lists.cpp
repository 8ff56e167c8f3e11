// Writing the type-m and type-h header lists in one pass over the log.
//
// Offsets are the reader's 64-bit consumed count, written with at least eight digits (more
// when they need more), so a log of 4 GiB or more is listed with its true offsets.
#include "tabulo32/header_lists.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "tabulo32/decimal.h"
#include "tabulo32/header_tests.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Room for one list line. A line holds at most an offset (20 digits), a mark, fixed fields
// (numbers of at most 10 digits, names and dates of at most 16 bytes), 298 bytes of a header
// and its LF: fewer than 400 bytes. The writers below put bytes without counting them, so
// this bound, with a byte more for the CR, is what keeps them inside the room.
constexpr std::size_t kListLineRoom = 512;

// Where a list line is built. In place in the output's chunk when none of the bytes it is
// made from holds a LF: its only LF is then its own line end, which goes out as CR LF, just
// as the text-mode translation writes it. Otherwise in a buffer of its own, written through
// that translation.
struct ListLine {
  std::array<char, kListLineRoom + 1> local;
  char* begin = local.data();
  bool inPlace = false;
};

// Whether bytes hold a LF: a list line made from them must go through the translation.
bool holdsLineFeed(Line bytes) {
  return !bytes.empty() && std::memchr(bytes.data(), '\n', bytes.size()) != nullptr;
}

// Starts a list line; returns where its first byte goes.
char* startLine(ListLine& line, TextOutput& output, bool sourceHasLineFeed) {
  line.inPlace = !sourceHasLineFeed;
  line.begin =
      line.inPlace ? reinterpret_cast<char*>(output.room(kListLineRoom + 1)) : line.local.data();
  return line.begin;
}

// Writes the line begun with startLine, whose bytes end at end.
void finishLine(const ListLine& line, char* end, TextOutput& output) {
  auto length = static_cast<std::size_t>(end - line.begin);
  if (!line.inPlace) {
    output.put(std::string_view(line.begin, length));
    return;
  }
  if (length > 0 && end[-1] == '\n') {
    end[-1] = '\r';
    end[0] = '\n';
    ++length;
  }
  output.commit(length);
}

char* putByte(char* at, char byte) {
  *at = byte;
  return at + 1;
}

char* putSpaces(char* at, std::size_t count) {
  std::memset(at, ' ', count);
  return at + count;
}

char* putBytes(char* at, Line bytes) {
  if (!bytes.empty())
    std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

constexpr std::uint64_t kPowersOfTen[] = {1u,
                                          10u,
                                          100u,
                                          1000u,
                                          10000u,
                                          100000u,
                                          1000000u,
                                          10000000u,
                                          100000000u,
                                          1000000000u,
                                          10000000000u,
                                          100000000000u,
                                          1000000000000u,
                                          10000000000000u,
                                          100000000000000u,
                                          1000000000000000u,
                                          10000000000000000u,
                                          100000000000000000u,
                                          1000000000000000000u,
                                          10000000000000000000u};

// The number of decimal digits of value, at least width (width below 20).
std::size_t digitCount(std::uint64_t value, std::size_t width) {
  std::size_t count = width;
  while (count < std::size(kPowersOfTen) && value >= kPowersOfTen[count]) ++count;
  return count;
}

// The two digits of each number 0-99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// value in decimal with leading zeros to at least width digits, written from the right two
// digits at a time.
char* putPadded(char* at, std::uint64_t value, std::size_t width) {
  std::size_t count = digitCount(value, width);
  char* digit = at + count;
  for (; digit >= at + 2; value /= 100) {
    digit -= 2;
    std::memcpy(digit, kDigitPairs + value % 100 * 2, 2);
  }
  if (digit > at)
    *--digit = static_cast<char>('0' + value % 10);
  return at + count;
}

// Eight digits of a value below 10^8, from two 32-bit halves.
char* putEightDigits(char* at, std::uint32_t value) {
  std::uint32_t high = value / 10000;
  std::uint32_t low = value % 10000;
  std::memcpy(at, kDigitPairs + high / 100 * 2, 2);
  std::memcpy(at + 2, kDigitPairs + high % 100 * 2, 2);
  std::memcpy(at + 4, kDigitPairs + low / 100 * 2, 2);
  std::memcpy(at + 6, kDigitPairs + low % 100 * 2, 2);
  return at + 8;
}

// An offset as the lists write it: at least eight digits. Below 10^16, the common case, the
// digits above the last eight come first, unpadded, then those eight.
char* putOffset(char* at, std::uint64_t offset) {
  if (offset < kPowersOfTen[8])
    return putEightDigits(at, static_cast<std::uint32_t>(offset));
  if (offset >= kPowersOfTen[16])
    return putPadded(at, offset, 8);
  at = putPadded(at, offset / kPowersOfTen[8], 1);
  return putEightDigits(at, static_cast<std::uint32_t>(offset % kPowersOfTen[8]));
}

// A message number as the lists print it: unsigned, at least width digits.
char* putNumber(char* at, std::int32_t value, std::size_t width) {
  return putPadded(at, static_cast<std::uint32_t>(value), width);
}

// The columns [begin, end) of a line's text; columns past the text are shown as spaces.
// The fields are a few bytes of fixed width, so the common case, a field that lies whole in
// the text, is one copy of a known size.
template <std::size_t kWidth>
char* putColumns(char* at, Line text, std::size_t begin) {
  if (begin + kWidth <= text.size()) {
    std::memcpy(at, text.data() + begin, kWidth);
    return at + kWidth;
  }
  for (std::size_t column = begin; column < begin + kWidth; ++column)
    *at++ = column < text.size() ? static_cast<char>(text[column]) : ' ';
  return at;
}

// The header as a list sees it: at most its first 298 bytes, or 299 when byte 298 is its LF.
// Returns the text without the LF; a header cut short gets a LF of its own in the list.
Line listedHeaderText(Line header) {
  Line text = lineText(header);
  return text.first(std::min(text.size(), kListedHeaderBytes));
}

// The listed part of a line's text (without its line end): at most its first 298 bytes.
Line listedPart(Line text) {
  return text.first(std::min(text.size(), kListedHeaderBytes));
}

// The text of the block's line [start, end), end its CR.
Line blockText(const LineReader& reader, std::size_t start, std::size_t end) {
  return Line(reader.buffer.data() + start, end - start);
}

// How a turn of a list loop taken on the current block alone ended: done, the list ends
// there, or the turn needs more than the block (the general turn takes it from where the reader
// stands; past the lines that are no headers, nothing was moved).
enum class Turn { done, stop, notInBlock };

// A line of the block that may be a header, whole in the block: where it starts and ends, its
// listed text, and whether that holds an LF.
struct BlockHeaderLine {
  bool found = false;
  std::size_t start = 0;
  std::size_t end = 0;
  Line text;
  bool holdsLineFeed = false;
};

// The next line of the block that may be a header by the bytes at its fixed columns
// (mayBeHeader, which the full test of a header begins with), the reader moved to it past the
// lines before it, which are no headers. Each line costs one look-up of its end and a byte or
// two: the lines of a message are passed over by the same walk that finds the next header, so
// no byte of the block is searched twice. Not found when a line does not lie whole in the
// block (the reader then stands at its start) or the block's lines end (the reader stands past
// the last line end): the general turn goes on from there.
template <bool (*mayBeHeader)(Line)>
BlockHeaderLine candidateLineInBlock(LineReader& reader) {
  BlockHeaderLine line;
  if (!atLineInBlock(reader))
    return line;
  std::size_t start = reader.position;
  for (;;) {
    std::size_t end = lineEndInBlock(reader, start);
    if (end == kNotInBlock) {
      passToLine(reader, start);
      return line;
    }
    Line text = listedPart(blockText(reader, start, end));
    if (mayBeHeader(text)) {
      passToLine(reader, start);
      return {true, start, end, text, lineHoldsLineFeed(reader, start, end)};
    }
    std::size_t next = lineAfter(reader, end);
    if (next == kNotInBlock) {
      passLineEnd(reader, end);
      return line;
    }
    start = next;
  }
}

// The next line of the block with the mark at column first or last, whole in the block, found
// with one memchr for the mark; the reader does not move. The plain layout's messages are
// mostly body lines that no list looks at, and this passes over them without a look at
// their ends.
BlockHeaderLine markedLineInBlock(LineReader& reader, unsigned char mark, std::size_t first,
                                  std::size_t last) {
  BlockHeaderLine line;
  if (!atLineInBlock(reader))
    return line;
  line.start = findMarkedLine(reader, mark, first, last);
  if (line.start == kNoMarkedLine)
    return line;
  line.end = lineEndInBlock(reader, line.start, line.holdsLineFeed);
  if (line.end == kNotInBlock)
    return line;
  line.text = listedPart(blockText(reader, line.start, line.end));
  line.found = true;
  return line;
}

// Keeps a header's listed text in held, for the lines read after it.
Line holdHeader(Line text, LineBuffer& held) {
  std::memcpy(held.bytes.data(), text.data(), text.size());
  held.length = text.size();
  return held.view();
}

// The header's text from column to its end, then the line end.
char* putTail(char* at, Line text, std::size_t column) {
  if (column < text.size())
    at = putBytes(at, text.subspan(column));
  return putByte(at, '\n');
}

// A line after a header, and its offset when asked for, read so as not to disturb the header's
// view: a line that lies whole in the block leaves the block alone; otherwise the header is copied
// into held (unless it is there already) before anything else moves the reader. held is never the
// spill the line is read into.
Line readLineAfterHeader(LineReader& reader, Line& headerText, LineBuffer& held, LineBuffer& spill,
                         std::uint64_t* lineOffset = nullptr) {
  Line line;
  if (readLineInBlock(reader, line)) {
    if (lineOffset != nullptr)
      *lineOffset = reader.consumed - line.size();
    return line;
  }
  if (headerText.data() != held.bytes.data())
    headerText = holdHeader(headerText, held);
  // Also passes over the header's later pieces, which are not listed.
  std::uint64_t offset = nextLineOffset(reader);
  if (lineOffset != nullptr)
    *lineOffset = offset;
  return readLineView(reader, spill);
}

char* putOffsetAndMark(char* at, std::uint64_t offset, std::int32_t number,
                       const CallSettings& settings) {
  at = putOffset(at, offset);
  return putByte(at, number > settings.markLimit ? '*' : ' ');
}

// The number of the message a listed one answers, as both list types put it: at least width
// digits between two spaces, or width + 2 spaces when there is none (0).
char* putReferenceField(char* at, std::int32_t reference, std::size_t width) {
  if (reference == 0)
    return putSpaces(at, width + 2);
  at = putByte(at, ' ');
  at = putNumber(at, reference, width);
  return putByte(at, ' ');
}

// A three-digit header: the name at columns 20-35 and the text from 38 when column 8 is a
// space, else the name at 18-33 and the text from 35.
char* formatThreeDigitLine(char* at, std::uint64_t offset, Line header, std::int32_t number,
                           Line dateLine, const CallSettings& settings) {
  std::int32_t reply = fieldNumber(dateLine, 23, 28);
  bool wide = columnByte(header, 8) == ' ';
  std::size_t nameColumn = wide ? 20 : 18;
  std::size_t textColumn = wide ? 38 : 35;
  at = putOffsetAndMark(at, offset, number, settings);
  at = putNumber(at, number, 5);
  at = putReferenceField(at, reply, 5);
  at = putColumns<16>(at, header, nameColumn);
  at = putByte(at, ' ');
  return putTail(at, header, textColumn);
}

// A five-digit header: its columns 0-4 and the date line's reply columns 23-27 as they are.
char* formatFiveDigitLine(char* at, std::uint64_t offset, Line header, std::int32_t number,
                          Line dateLine, const CallSettings& settings) {
  at = putOffsetAndMark(at, offset, number, settings);
  at = putColumns<5>(at, header, 0);
  at = putByte(at, ' ');
  at = putColumns<5>(at, dateLine, 23);
  at = putByte(at, ' ');
  return putTail(at, header, 22);
}

// Whether the header's text and the date line's may hold a LF: true when they may (a list
// line is then written through the translation, which is right in any case), false only when
// they hold none.
struct LineFeedsIn {
  bool header = true;
  bool dateLine = true;
};

// The list line of a plain-layout header and its date line, written to output.
void formatPlainLine(ListLine& listLine, TextOutput& output, std::uint64_t offset, Line headerText,
                     PlainHeader header, Line dateText, const CallSettings& settings,
                     LineFeedsIn lineFeeds) {
  char* end;
  if (header.form == PlainForm::threeDigit) {
    // Only the reply number is taken from the date line.
    char* at = startLine(listLine, output, lineFeeds.header);
    end = formatThreeDigitLine(at, offset, headerText, header.number, dateText, settings);
  } else {
    char* at = startLine(listLine, output, lineFeeds.header || lineFeeds.dateLine);
    end = formatFiveDigitLine(at, offset, headerText, header.number, dateText, settings);
  }
  finishLine(listLine, end, output);
}

}  // namespace

void writeFirstLine(TextOutput& output) {
  output.put(kFirstLine);
}

void writeClosingLine(TextOutput& output, std::uint64_t listEnd) {
  ListLine line;
  char* at = startLine(line, output, true);
  at = putPadded(at, listEnd, 8);
  at = putByte(at, ' ');
  for (int i = 0; i < kClosingDashes; ++i) {
    std::memcpy(at, kFullWidthDash.data(), kFullWidthDash.size());
    at += kFullWidthDash.size();
  }
  finishLine(line, putByte(at, '\n'), output);
}

namespace {

// What the plain-layout loop carries from turn to turn.
struct PlainListState {
  bool started = false;
  std::int32_t listed = 0;
  std::uint64_t stopOffset = 0;
};

// One turn of the loop of writePlainList taken on the current block alone, the same tests in
// the same order, on the lines where they lie in the block; the reader moves only once the
// turn is sure to end in the block.
Turn plainTurnInBlock(LineReader& reader, TextOutput& output, const CallSettings& settings,
                      ListLine& listLine, PlainListState& state) {
  BlockHeaderLine line = markedLineInBlock(reader, '/', 3, 5);
  if (!line.found)
    return Turn::notInBlock;
  PlainHeader header = plainHeader(line.text);
  if (header.form == PlainForm::none) {
    passLineEnd(reader, line.end);
    return Turn::done;
  }
  std::size_t dateStart = lineAfter(reader, line.end);
  if (dateStart == kNotInBlock)
    return Turn::notInBlock;
  bool dateHoldsLineFeed = false;
  std::size_t dateEnd = lineEndInBlock(reader, dateStart, dateHoldsLineFeed);
  if (dateEnd == kNotInBlock)
    return Turn::notInBlock;
  Line dateText = blockText(reader, dateStart, dateEnd);
  std::uint64_t offset = reader.consumed + (line.start - reader.position);
  if (!isDateLine(dateText) || (!state.started && header.number < settings.firstNumber)) {
    passLineEnd(reader, dateEnd);
    return Turn::done;
  }
  state.started = true;
  if (state.listed >= settings.count) {
    state.stopOffset = offset;
    return Turn::stop;
  }
  ++state.listed;
  formatPlainLine(listLine, output, offset, line.text, header, dateText, settings,
                  {line.holdsLineFeed, dateHoldsLineFeed});
  passLineEnd(reader, dateEnd);
  return Turn::done;
}

}  // namespace

std::uint64_t writePlainList(LineReader& reader, TextOutput& output, const CallSettings& settings) {
  writeFirstLine(output);
  LineBuffer spill;
  LineBuffer held;
  ListLine listLine;
  PlainListState state;
  for (;;) {
    // Most turns lie whole in the block; the rest, and the turns at its end, go below.
    Turn turn = plainTurnInBlock(reader, output, settings, listLine, state);
    if (turn == Turn::stop)
      return state.stopOffset;
    if (turn == Turn::done)
      continue;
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
    if (!state.started && header.number >= settings.firstNumber)
      state.started = true;
    if (!state.started)
      continue;
    if (state.listed >= settings.count)
      return offset;
    ++state.listed;
    formatPlainLine(listLine, output, offset, headerText, header, dateText, settings,
                    {holdsLineFeed(headerText), holdsLineFeed(dateText)});
  }
  return nextLineOffset(reader);
}

namespace {

// The positions among the first 40 of text where a reference may begin ("#", "R" or "r"),
// one bit each, so that the search below looks only there. Where the text has 16 bytes, they
// are compared 16 at a time, the last 16 overlapping the ones before; every load lies inside
// the text.
constexpr std::size_t kReferenceSearch = 40;

bool mayBeginReference(unsigned char byte) {
  // "R" | 0x20 is "r", and no other byte is.
  return byte == '#' || (byte | 0x20) == 'r';
}

#if defined(__SSE2__)
std::uint64_t referenceMarksOf(__m128i chunk) {
  __m128i hash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('#'));
  __m128i letter = _mm_cmpeq_epi8(_mm_or_si128(chunk, _mm_set1_epi8(0x20)), _mm_set1_epi8('r'));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(hash, letter)));
}

std::uint64_t referenceMarksOf16(const unsigned char* bytes) {
  return referenceMarksOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The marks of 8 bytes (the upper half of the load is zero, which marks nothing).
std::uint64_t referenceMarksOf8(const unsigned char* bytes) {
  return referenceMarksOf(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
}
#endif

std::uint64_t referenceCandidates(Line text) {
  std::size_t count = std::min(text.size(), kReferenceSearch);
  std::uint64_t marks = 0;
#if defined(__SSE2__)
  if (count >= 16) {
    std::size_t at = 0;
    for (; at + 16 <= count; at += 16) marks |= referenceMarksOf16(text.data() + at) << at;
    if (at < count)
      marks |= referenceMarksOf16(text.data() + count - 16) << (count - 16);
    return marks;
  }
  if (count >= 8)
    return referenceMarksOf8(text.data()) | referenceMarksOf8(text.data() + count - 8)
                                                << (count - 8);
#endif
  for (std::size_t at = 0; at < count; ++at) {
    if (mayBeginReference(text[at]))
      marks |= std::uint64_t{1} << at;
  }
  return marks;
}

// A reference in a header's text: "#" and a number, or "Re", any one byte and a number, at
// one of the text's first 40 positions; the number is read from at most three bytes.
std::int32_t subjectReference(Line text) {
  for (std::uint64_t marks = referenceCandidates(text); marks != 0; marks &= marks - 1) {
    auto at = static_cast<std::size_t>(std::countr_zero(marks));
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

// Whether the first ten bytes of text may hold a "#": a body line seldom does, so the search
// below mostly ends here. 16 bytes at a time where the text has them.
constexpr std::size_t kBodyReferenceSearch = 10;

bool mayHoldHash(Line text) {
#if defined(__SSE2__)
  if (text.size() >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    auto marks =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('#'))));
    return (marks & ((1u << kBodyReferenceSearch) - 1)) != 0;
  }
#endif
  std::size_t searched = std::min(text.size(), kBodyReferenceSearch);
  for (std::size_t at = 0; at < searched; ++at) {
    if (text[at] == '#')
      return true;
  }
  return false;
}

// A reference in a body line: "#" and a number at one of its first ten positions.
std::int32_t bodyReference(Line text) {
  if (!mayHoldHash(text))
    return 0;
  std::size_t searched = std::min(text.size(), kBodyReferenceSearch);
  for (std::size_t at = 0; at < searched; ++at) {
    if (text[at] != '#')
      continue;
    std::int32_t value = fieldNumber(text, at + 1, at + 4);
    if (value != 0)
      return value;
  }
  return 0;
}

char* formatHLayoutLine(char* at, std::uint64_t offset, Line header, std::int32_t reference) {
  at = putOffset(at, offset);
  at = putByte(at, ' ');
  at = putColumns<3>(at, header, 0);
  at = putReferenceField(at, reference, 3);
  at = putColumns<11>(at, header, 9);
  at = putByte(at, ' ');
  at = putColumns<8>(at, header, 23);
  at = putByte(at, ' ');
  return putTail(at, header, 37);
}

// The list line of an H-layout header, written to output; headerHoldsLineFeed is true when
// the header's text may hold a LF.
void writeHLayoutLine(ListLine& listLine, TextOutput& output, std::uint64_t offset, Line headerText,
                      std::int32_t reference, bool headerHoldsLineFeed) {
  char* at = startLine(listLine, output, headerHoldsLineFeed);
  finishLine(listLine, formatHLayoutLine(at, offset, headerText, reference), output);
}

// The subject of an H-layout header's text: from column 37 on.
Line subjectOf(Line headerText) {
  return headerText.size() > 37 ? headerText.subspan(37) : Line();
}

// Where an H-layout header's number puts it in the list asked for: listed, passed over (below
// the first number), or where the list ends (above the last number).
enum class Range { listed, passed, end };

Range rangeOf(Line headerText, const CallSettings& settings) {
  std::int32_t number = hLayoutHeaderNumber(headerText);
  if (number > settings.lastNumber)
    return Range::end;
  if (number < settings.firstNumber)
    return Range::passed;
  return Range::listed;
}

// The reference search of a turn on the current block: the reference, the CR of the last line
// it looked at, and the start of a header it met (kNotInBlock when it met none). inBlock is
// false when a line it had to look at is not whole in the block.
struct BlockReference {
  bool inBlock = false;
  std::int32_t reference = 0;
  std::size_t lastEnd = 0;
  std::size_t nextHeader = kNotInBlock;
};

// The reference of the header whose CR is at headerEnd, found on the lines where they lie in
// the block, without moving the reader: in its subject, else in its first two body lines. A
// header met there ends the search.
BlockReference referenceInBlock(LineReader& reader, Line headerText, std::size_t headerEnd) {
  BlockReference search;
  search.reference = subjectReference(subjectOf(headerText));
  search.lastEnd = headerEnd;
  for (int bodyLine = 0; search.reference == 0 && bodyLine < 2; ++bodyLine) {
    std::size_t lineStart = lineAfter(reader, search.lastEnd);
    if (lineStart == kNotInBlock)
      return search;
    std::size_t lineEnd = lineEndInBlock(reader, lineStart);
    if (lineEnd == kNotInBlock)
      return search;
    Line text = blockText(reader, lineStart, lineEnd);
    if (isHLayoutHeader(listedPart(text))) {
      search.nextHeader = lineStart;
      break;
    }
    search.reference = bodyReference(text);
    search.lastEnd = lineEnd;
  }
  search.inBlock = true;
  return search;
}

// Moves the reader past the lines the search looked at: to the header it met, which the next
// turn lists, or past the last line.
void passSearchedLines(LineReader& reader, const BlockReference& search) {
  if (search.nextHeader != kNotInBlock)
    passToLine(reader, search.nextHeader);
  else
    passLineEnd(reader, search.lastEnd);
}

// One turn of the loop of writeHLayoutList taken on the current block alone, the same tests
// in the same order, on the lines where they lie in the block; past the header's own line the
// reader moves only once the turn is sure to end in the block (else the general turn takes
// the header from its start). A header met while looking for a reference is not read past:
// the reader stops at its start, and the next turn finds it there (a line with "[" at column
// 5 at the reader's position is where the search for a header stops) and lists it.
Turn hLayoutTurnInBlock(LineReader& reader, TextOutput& output, const CallSettings& settings,
                        ListLine& listLine, std::uint64_t& stopOffset) {
  BlockHeaderLine line = candidateLineInBlock<mayBeHLayoutHeader>(reader);
  if (!line.found)
    return Turn::notInBlock;
  if (!isHLayoutHeader(line.text)) {
    passLineEnd(reader, line.end);
    return Turn::done;
  }
  std::uint64_t offset = reader.consumed;
  Range range = rangeOf(line.text, settings);
  if (range == Range::end) {
    stopOffset = offset;
    return Turn::stop;
  }
  if (range == Range::passed) {
    passLineEnd(reader, line.end);
    return Turn::done;
  }
  BlockReference search = referenceInBlock(reader, line.text, line.end);
  if (!search.inBlock)
    return Turn::notInBlock;
  writeHLayoutLine(listLine, output, offset, line.text, search.reference, line.holdsLineFeed);
  passSearchedLines(reader, search);
  return Turn::done;
}

// An H-layout header as the general turn lists it: the offset of its line and its listed text.
struct HLayoutHeader {
  std::uint64_t offset = 0;
  Line text;
};

// What the general turn reads with: spill for a line that does not lie whole in the block,
// held for a header whose view reading on would disturb. A header met while looking for a
// reference is pending: a view of the line that was read last (in the block or in spill),
// listed in its turn.
struct HLayoutReading {
  LineBuffer spill;
  LineBuffer held;
  bool pending = false;
  HLayoutHeader pendingHeader;
};

// What the general turn's search for the next header came to.
enum class NextLine { header, noHeader, inputEnd };

// The next header of the general turn: the pending one, or else the next line with "[" at
// column 5 (only such a line may be a header), read; noHeader when that line is none.
NextLine readNextHeader(LineReader& reader, HLayoutReading& reading, HLayoutHeader& header) {
  if (reading.pending) {
    reading.pending = false;
    header = reading.pendingHeader;
    return NextLine::header;
  }
  skipToMarkedLine(reader, '[', 5, 5);
  header.offset = nextLineOffset(reader);
  Line line = readLineView(reader, reading.spill);
  if (line.empty())
    return NextLine::inputEnd;
  header.text = listedHeaderText(line);
  return isHLayoutHeader(header.text) ? NextLine::header : NextLine::noHeader;
}

// The reference of the header in its subject, else in its first two body lines, read after it
// (its text may move to held meanwhile). A header met there ends the search and is pending,
// listed in its turn; the end of the input ends the search too.
std::int32_t readReference(LineReader& reader, HLayoutReading& reading, HLayoutHeader& header) {
  std::int32_t reference = subjectReference(subjectOf(header.text));
  for (int bodyLine = 0; reference == 0 && bodyLine < 2; ++bodyLine) {
    std::uint64_t lineOffset = 0;
    Line line = readLineAfterHeader(reader, header.text, reading.held, reading.spill, &lineOffset);
    if (line.empty())
      break;
    Line asHeader = listedHeaderText(line);
    if (isHLayoutHeader(asHeader)) {
      reading.pending = true;
      reading.pendingHeader = {lineOffset, asHeader};
      break;
    }
    reference = bodyReference(lineText(line));
  }
  return reference;
}

}  // namespace

std::uint64_t writeHLayoutList(LineReader& reader, TextOutput& output,
                               const CallSettings& settings) {
  writeFirstLine(output);
  HLayoutReading reading;
  ListLine listLine;
  for (;;) {
    if (!reading.pending) {
      // Most turns lie whole in the block; the rest, and the turns at its end, go below.
      std::uint64_t stopOffset = 0;
      Turn turn = hLayoutTurnInBlock(reader, output, settings, listLine, stopOffset);
      if (turn == Turn::stop)
        return stopOffset;
      if (turn == Turn::done)
        continue;
    }
    HLayoutHeader header;
    NextLine next = readNextHeader(reader, reading, header);
    if (next == NextLine::inputEnd)
      break;
    if (next == NextLine::noHeader)
      continue;
    Range range = rangeOf(header.text, settings);
    if (range == Range::end)
      return header.offset;
    if (range == Range::passed)
      continue;
    std::int32_t reference = readReference(reader, reading, header);
    writeHLayoutLine(listLine, output, header.offset, header.text, reference,
                     holdsLineFeed(header.text));
  }
  return nextLineOffset(reader);
}

}  // namespace tabulo32
