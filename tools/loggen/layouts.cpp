// Line shapes of the four layouts. Columns count bytes from 0:
//   compact  "%5u EEECCCCC  YY/MM/DD HH:MM title" (or "MM/DD HH:MM title")
//   h        "CCC  [YY/MM/DD HH:MM]  EEECCCCC      title"
//   m        "DC J<subject 16>  EEECCCCC          YY/MM/DD HH:MM" and its three other forms
//   plain    "NNN/KKK   EEECCCCC  <name 16>  title" or "NNNNN/KKKKK EEECCCCC  <name 16>  title",
//            then the date line " BB    YY/MM/DD HH:MM[  RRRRR]"
#include "layouts.h"

#include <array>

#include "prng.h"
#include "sjis_text.h"

namespace loggen {

namespace {

// Builds header, date and host lines as byte strings, without line ends. headerLine picks the
// builder for the layout, and the builders share the number, date, sender and title helpers, so
// one message reads alike wherever it appears. Sender and title indexes depend only on the seed
// and the message number, which lets a copy repeat them without stored text. Fixed columns rest on
// minimum-width numbers and on fitSjis, which cuts and pads by bytes without splitting a
// character. Marker and prompt functions return views of constant tables.
void appendNumber(std::string& line, std::uint64_t value, std::size_t width, char pad) {
  std::array<char, 20> digits{};
  std::size_t count = 0;
  // Digits are collected from the lowest up and written in reverse. The body runs at least once so
  // that zero gives "0", and 20 digits hold the largest 64-bit value.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < digits.size());
  // width is a minimum: 42 in width 5 gets three pad characters, while a longer number is written
  // whole and pushes later columns right. Width 0 means no padding.
  for (std::size_t i = count; i < width; ++i) line.push_back(pad);
  while (count > 0) line.push_back(digits[--count]);
}

// Expects a value from 0 to 99 to keep its two columns; the cast would turn a negative one into a
// very large number.
void appendTwo(std::string& line, int value) {
  appendNumber(line, static_cast<std::uint64_t>(value), 2, '0');
}

// Keeps the last two digits of the year, so 2005 is written as 05.
void appendYearDate(std::string& line, const CivilDate& date) {
  appendTwo(line, date.year % 100);
  line.push_back('/');
  appendTwo(line, date.month);
  line.push_back('/');
  appendTwo(line, date.day);
}

void appendMonthDay(std::string& line, const CivilDate& date) {
  appendTwo(line, date.month);
  line.push_back('/');
  appendTwo(line, date.day);
}

void appendTime(std::string& line, const MessageSpec& message) {
  appendTwo(line, message.hour);
  line.push_back(':');
  appendTwo(line, message.minute);
}

// Depends on seed and number alone, so a number that comes round again after wrapping has the same
// sender as before.
const Sender& senderOf(const GenOptions& options, std::uint32_t number) {
  return kSenders[keyedHash(options.seed, Purpose::sender, number) % kSenders.size()];
}

// First bytes of double-byte characters in Shift_JIS. The gap from 0xa0 to 0xdf matters:
// half-width katakana sit there and take a single byte.
bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

// The title a header shows: the thread's title, after "Re:" in a reply ("Re:n " in the h
// layout, which names the number answered; none when the h layout names it in the body).
std::string titleText(const GenOptions& options, const MessageSpec& message) {
  const std::string_view thread = kTitles[message.title % kTitles.size()];
  if (!message.reply || message.replyInBody)
    return std::string(thread);
  std::string title = "Re:";
  if (options.layout == Layout::h) {
    // Width 0 writes the number without padding, so an answer to 42 starts with "Re:42 ".
    appendNumber(title, message.replyTo, 0, '0');
    title.push_back(' ');
  }
  title += thread;
  return title;
}

// Without the year the date is three bytes shorter and the title moves left by as much. The title
// comes last and is not cut.
std::string compactHeader(const GenOptions& options, const MessageSpec& message) {
  std::string line;
  appendNumber(line, message.number, 5, ' ');
  line.push_back(' ');
  line += senderOf(options, message.number).identifier;
  line += "  ";
  if (message.noYear) {
    appendMonthDay(line, message.date);
  } else {
    appendYearDate(line, message.date);
  }
  line.push_back(' ');
  appendTime(line, message);
  line.push_back(' ');
  line += titleText(options, message);
  return line;
}

std::string hHeader(const GenOptions& options, const MessageSpec& message) {
  std::string line;
  appendNumber(line, message.number, 3, '0');
  line += "  [";
  appendYearDate(line, message.date);
  line.push_back(' ');
  appendTime(line, message);
  line += "]  ";
  line += senderOf(options, message.number).identifier;
  line += "      ";
  line += titleText(options, message);
  return line;
}

// With a number of at most two digits the sender starts at column 22: 2 + 1 + 1 + 16 + 2. The
// forms below then choose their gaps so that the date falls on a fixed column.
std::string mHeader(const GenOptions& options, const MessageSpec& message) {
  const Sender& sender = senderOf(options, message.number);
  std::string line;
  appendNumber(line, message.number, 2, ' ');
  line.push_back(' ');
  line.push_back(message.mMark ? '*' : ' ');
  line += fitSjis(titleText(options, message), 16);
  line += "  ";
  const std::string_view capitals = sender.identifier.substr(0, 3);
  switch (message.mForm) {
    // 22 + 8 for the identifier + 10 spaces puts the date at column 40.
    case MForm::dated:
      line += sender.identifier;
      line += "          ";
      appendYearDate(line, message.date);
      line.push_back(' ');
      appendTime(line, message);
      break;
    // Reaches column 40 too: 22 + 3 + 1 + 12 + 2. The handle has to be fitted to 12 bytes for
    // this.
    case MForm::datedHandle:
      line += capitals;
      line.push_back('>');
      line += fitSjis(sender.handle, 12);
      line += "  ";
      appendYearDate(line, message.date);
      line.push_back(' ');
      appendTime(line, message);
      break;
    // Nothing follows the handle, so it needs neither cutting nor padding.
    case MForm::undatedShort:
      line += capitals;
      line.push_back('>');
      line += sender.handle;
      break;
    // The date comes at column 32: 22 + 8 + 2.
    case MForm::monthDay:
      line += sender.identifier;
      line += "  ";
      appendMonthDay(line, message.date);
      line.push_back(' ');
      appendTime(line, message);
      break;
  }
  return line;
}

// sequence must be at least 1, since it is reduced by one before the modulo. secondForm has an
// effect only on three-digit headers.
std::string plainHeader(const GenOptions& options, const MessageSpec& message,
                        std::uint64_t sequence, bool secondForm) {
  const Sender& sender = senderOf(options, message.number);
  std::string line;
  if (plainUsesThreeDigits(options, message.number)) {
    appendNumber(line, message.number, 3, '0');
    line.push_back('/');
    // Wraps from 999 back to 1, skipping 0: sequence 999 gives 999 and 1000 gives 001. The
    // five-digit form does the same at 99999.
    appendNumber(line, (sequence - 1) % 999 + 1, 3, '0');
    if (secondForm) {
      // As wide as the three spaces of the first form, so the identifier stays at column 10. The
      // name follows it with no gap and a single space ends it, which brings the title three bytes
      // further left.
      line += " * ";
      line += sender.identifier;
      line += fitSjis(sender.name, 16);
      line.push_back(' ');
    } else {
      line += "   ";
      line += sender.identifier;
      line += "  ";
      line += fitSjis(sender.name, 16);
      line += "  ";
    }
  } else {
    appendNumber(line, message.number, 5, '0');
    line.push_back('/');
    appendNumber(line, (sequence - 1) % 99999 + 1, 5, '0');
    line.push_back(' ');
    line += sender.identifier;
    line += "  ";
    line += fitSjis(sender.name, 16);
    line += "  ";
  }
  line += titleText(options, message);
  return line;
}

// kHGroups addresses these entries by index, so reordering them or inserting one means adjusting
// the bounds as well.
constexpr std::array<std::string_view, 5> kHMarkers = {
    kHReadNew, kHPrompt, kNoMessageNotice, kReadNew, kFullWidthPrompt,
};
constexpr std::array<std::string_view, 5> kMMarkers = {
    kMailReadNew, kActionSave, kMailPrompt, kBinaryNotice, kFullWidthPrompt,
};
constexpr std::array<std::string_view, 4> kCompactMarkers = {
    kFullWidthPrompt,
    kMenuSelections[0],
    kMenuSelections[1],
    kMenuSelections[2],
};
constexpr std::array<std::string_view, 1> kPlainMarkers = {kFullWidthPrompt};

// A run of consecutive entries in kHMarkers, written together as one group.
struct GroupBounds {
  std::size_t begin;
  std::size_t size;
};
// h: "HP>" followed by the no-message notice forms one group.
constexpr std::array<GroupBounds, 4> kHGroups = {{{0, 1}, {1, 2}, {3, 1}, {4, 1}}};

}  // namespace

// plainForm 3 or 5 forces one width for all numbers; with other values, 999 still gets three
// digits and 1000 gets five.
bool plainUsesThreeDigits(const GenOptions& options, std::uint32_t number) {
  if (options.plainForm == 3)
    return true;
  if (options.plainForm == 5)
    return false;
  return number < 1000;
}

std::string headerLine(const GenOptions& options, const MessageSpec& message,
                       std::uint64_t sequence, bool plainSecondForm) {
  switch (options.layout) {
    case Layout::compact:
      return compactHeader(options, message);
    case Layout::h:
      return hHeader(options, message);
    case Layout::m:
      return mHeader(options, message);
    case Layout::plain:
      return plainHeader(options, message, sequence, plainSecondForm);
  }
  return {};
}

// A reply adds the number it answers, zero-padded to five digits even when the header uses three:
// 42 becomes 00042.
std::string plainDateLine(const GenOptions& options, const MessageSpec& message) {
  std::string line = " ";
  appendNumber(line, options.blockNumber, 2, '0');
  line += "    ";
  appendYearDate(line, message.date);
  line.push_back(' ');
  appendTime(line, message);
  if (message.reply) {
    line += "  ";
    appendNumber(line, message.replyTo, 5, '0');
  }
  return line;
}

// index may grow without limit, as the modulo cycles through the groups. In h, index 1 gives two
// lines and index 4 is back at the first group. The spans point into constants that last for the
// whole run, so callers may keep them.
std::span<const std::string_view> markerGroup(Layout layout, std::uint64_t index) {
  switch (layout) {
    case Layout::h: {
      const GroupBounds bounds = kHGroups[index % kHGroups.size()];
      return std::span<const std::string_view>(kHMarkers).subspan(bounds.begin, bounds.size);
    }
    case Layout::m:
      return std::span<const std::string_view>(kMMarkers).subspan(index % kMMarkers.size(), 1);
    case Layout::compact:
      return std::span<const std::string_view>(kCompactMarkers)
          .subspan(index % kCompactMarkers.size(), 1);
    case Layout::plain:
      return kPlainMarkers;
  }
  return {};
}

std::span<const std::string_view> bannerPrompts(Layout layout) {
  // static is needed here: the returned span refers to the array, which would otherwise end with
  // the call.
  static constexpr std::array<std::string_view, 2> kH = {kHPrompt, kHReadNew};
  static constexpr std::array<std::string_view, 2> kM = {kMailPrompt, kMailReadNew};
  static constexpr std::array<std::string_view, 2> kCompact = {kFullWidthPrompt,
                                                               kMenuSelections[0]};
  switch (layout) {
    case Layout::h:
      return kH;
    case Layout::m:
      return kM;
    case Layout::compact:
      return kCompact;
    case Layout::plain:
      return kPlainMarkers;
  }
  return {};
}

std::string_view closingPrompt(Layout layout) {
  switch (layout) {
    case Layout::h:
      return kHPrompt;
    case Layout::m:
      return kMailPrompt;
    case Layout::compact:
    case Layout::plain:
      return kFullWidthPrompt;
  }
  return kFullWidthPrompt;
}

// Walks from the start because a second byte can have the same value as a lead byte or an ASCII
// character, so a cut cannot be judged from the bytes around it. Two double-byte characters in
// width 3 give length 2.
std::size_t sjisPrefixLength(std::string_view text, std::size_t width) {
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t step = isLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
    // The second test leaves out a lead byte that ends the text without its partner.
    if (length + step > width || length + step > text.size())
      break;
    length += step;
  }
  return length;
}

std::string fitSjis(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, sjisPrefixLength(text, width)));
  // The prefix is at most width bytes long, so the subtraction cannot wrap. A double-byte
  // character that would straddle the limit is replaced by one space.
  fitted.append(width - fitted.size(), ' ');
  return fitted;
}

// planReply replaces this index for replies. The modulo keeps it within kTitles.
std::uint32_t titleIndexOf(const GenOptions& options, std::uint32_t number) {
  return static_cast<std::uint32_t>(keyedHash(options.seed, Purpose::title, number) %
                                    kTitles.size());
}

}  // namespace loggen
