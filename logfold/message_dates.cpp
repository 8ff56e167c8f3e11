// Age window, date finding and judging, the counting scan and the summary line.
#include "logfold/message_dates.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "logfold/marked_lines.h"
#include "logfold/messages.h"
#include "platform/ascii.h"

namespace {

int monthLength(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return year % 4 == 0 ? 29 : 28;
    default:
      return 31;
  }
}

// 48 months in a row always hold exactly one February of a year divisible by 4.
constexpr std::int64_t kDaysInFourYears = 1461;

int fieldAt(std::string_view line, std::size_t column) {
  return column < line.size() ? twoDigitField(line.substr(column)) : -1;
}

// The field of the two bytes before column p: none when they would lie before the line.
int fieldBefore(std::string_view line, std::size_t p) {
  return p >= 2 ? fieldAt(line, p - 2) : -1;
}

// Where the date search starts: the header line itself, or in the plain layout the line after
// it (npos when the header line does not end within 85 bytes).
std::size_t dateSearchStart(std::string_view line, Layout layoutCode) {
  if (layoutCode != kPlainLayout)
    return 0;
  constexpr std::size_t kLook = 85;
  std::size_t i = 0;
  while (i < kLook && byteAt(line, i) != '\r' && byteAt(line, i) != '\n') {
    if (byteAt(line, i) < 0)
      return std::string_view::npos;
    ++i;
  }
  if (i == kLook)
    return std::string_view::npos;
  if (byteAt(line, i) == '\r' && byteAt(line, i + 1) == '\n')
    return i + 2;
  return i + 1;
}

// Searches for a date from column start; true with date set when one was found.
bool searchDate(std::string_view line, std::size_t start, MessageDate& found) {
  constexpr std::size_t kLook = 85;
  std::size_t end = start + kLook;
  for (std::size_t p = start; p < end; ++p) {
    int byte = byteAt(line, p);
    if (byte < 0 || byte == '\r' || byte == '\n')
      return false;
    if (byte != '/')
      continue;
    int a = fieldBefore(line, p);
    int b = fieldAt(line, p + 1);
    if (byteAt(line, p + 3) == '/') {
      int c = a >= 0 && b > 0 ? fieldAt(line, p + 4) : -1;
      if (c > 0) {
        found = {a, b, c};
        return true;
      }
      p += 3;
    } else if (a > 0 && b > 0) {
      found = {0, a, b};
      return true;
    }
  }
  return false;
}

int judgeDatedYear(const MessageDate& date, const AgeWindow& window) {
  int year = date.year < 50 ? 2000 + date.year : 1900 + date.year;
  if (year != window.startYear)
    return year - window.startYear;
  if (date.month != window.startMonth)
    return date.month - window.startMonth;
  if (date.day != window.startDay)
    return date.day - window.startDay;
  return -1;
}

int judgeWithoutYear(const MessageDate& date, const AgeWindow& window) {
  if (window.mode == 1)
    return 1;
  if (window.mode == 255)
    return -1;
  if (window.startMonth > date.month || window.todayMonth < date.month)
    return -1;
  if (window.startMonth == date.month && window.startDay >= date.day)
    return -1;
  if (window.todayMonth == date.month && window.todayDay < date.day)
    return -1;
  return 1;
}

}  // namespace

AgeWindow setAgeWindow(platform::CalendarDate today, std::int32_t ageDays) {
  AgeWindow window;
  window.mode = ageDays >= 1000 ? 1 : ageDays == 0 ? 255 : 0;
  window.todayYear = today.year;
  window.todayMonth = today.month;
  window.todayDay = today.day;
  int year = today.year;
  int month = today.month;
  int day = today.day - 1;
  std::int64_t rest = static_cast<std::int64_t>(ageDays) - day;
  // Whole four-year spans first (each leaves the month as it was), then month by month.
  if (rest > kDaysInFourYears) {
    std::int64_t spans = (rest - 1) / kDaysInFourYears;
    year -= static_cast<int>(spans * 4);
    rest -= spans * kDaysInFourYears;
  }
  while (rest > 0) {
    if (--month == 0) {
      month = 12;
      --year;
    }
    day = monthLength(year, month);
    rest -= day;
  }
  window.startYear = year;
  window.startMonth = month;
  window.startDay = static_cast<int>(1 - rest);
  return window;
}

int twoDigitField(std::string_view text) {
  int first = byteAt(text, 0);
  int second = byteAt(text, 1);
  if (!platform::isDigit(second))
    return -1;
  if (first == ' ')
    return second - '0';
  if (platform::isDigit(first))
    return (first - '0') * 10 + (second - '0');
  return -1;
}

int findMessageDate(std::string_view line, int layoutCode, const AgeWindow& window,
                    MessageDate& date) {
  std::size_t start = dateSearchStart(line, static_cast<Layout>(layoutCode));
  if (start == std::string_view::npos)
    return 0;
  MessageDate found;
  if (!searchDate(line, start, found))
    return 0;
  date = found;
  return found.year != 0 ? judgeDatedYear(found, window) : judgeWithoutYear(found, window);
}

namespace {

// Steps over the line at the read position as nextLine does, following it in legacy;
// beforeMove is called before the window may move on (a refill). False on a read failure.
template <typename BeforeMove>
bool stepLine(LogReader& reader, LegacyWindow& legacy, BeforeMove beforeMove) {
  std::size_t end = dataEnd(reader);
  std::size_t limit = std::min(end, reader.refillAt);
  if (reader.pos < limit) {
    std::size_t lineEnd = lineEndBefore(reader, limit);
    if (lineEnd < limit) {
      std::size_t next = lineEnd + 1;
      if (reader.window[lineEnd] == '\r' && next < end && reader.window[next] == '\n')
        ++next;
      followLine(legacy, reader.base + static_cast<std::int64_t>(lineEnd),
                 reader.base + static_cast<std::int64_t>(next), reader.size);
      reader.pos = next;
      if (reader.pos < reader.refillAt)
        return true;
      beforeMove();
      return refill(reader);
    }
  }
  beforeMove();
  if (!toLineEnd(reader))
    return false;
  std::int64_t lineEnd = readOffset(reader);
  if (!pastLineEnd(reader))
    return false;
  followLine(legacy, lineEnd, readOffset(reader), reader.size);
  return true;
}

// The headers of the counting part whose dates are not looked at yet: only the last one that
// has a date counts, so the dates are looked for from the newest header back, once the
// window is about to move on (or the list is full, or the log ends).
struct PendingDates {
  static constexpr std::size_t kCapacity = 1024;
  std::array<std::uint32_t, kCapacity> at{};      // window index of the header line
  std::array<std::uint32_t, kCapacity> length{};  // bytes the line tests see from there
  std::size_t count = 0;
};

void settleDates(PendingDates& pending, const LogReader& reader, Layout layoutCode,
                 const AgeWindow& window, MessageDate& lastDate) {
  const char* bytes = reinterpret_cast<const char*>(reader.window.data());
  while (pending.count > 0) {
    --pending.count;
    std::string_view line(bytes + pending.at[pending.count], pending.length[pending.count]);
    if (findMessageDate(line, layoutCode, window, lastDate) != 0)
      break;
  }
  pending.count = 0;
}

// The leading old messages, up to the first header that is new or has no date. False on a read
// failure.
bool scanLeadingOld(LogReader& reader, Layout layoutCode, const AgeWindow& window,
                    LogSummary& summary, LegacyWindow& legacy) {
  std::int32_t number = 0;
  while (!atEndOfLog(reader)) {
    if (headerAt(reader, layoutCode, number) == layoutCode) {
      summary.lastNumber = number;
      if (findMessageDate(legacyLine(reader, legacy), layoutCode, window, summary.lastDate) >= 0)
        return true;
      ++summary.old;
    }
    if (!stepLine(reader, legacy, [] {}))
      return false;
  }
  return true;
}

// What the counting part notes of each header: the count, the last number, and (later) the
// date of the last header that has one.
struct HeaderCounter {
  LogReader& reader;
  Layout layoutCode;
  const AgeWindow& window;
  LogSummary& summary;
  PendingDates pending;

  void settle() { settleDates(pending, reader, layoutCode, window, summary.lastDate); }

  // The line at window index at, as the line tests see it; marked: a line of a layout with a
  // mark column that holds the mark and opens with a space or a digit.
  void note(std::string_view line, std::size_t at, bool marked = false) {
    std::int32_t number = 0;
    int header =
        marked ? isMarkedHeader(line, layoutCode, number) : isHeader(line, layoutCode, number);
    if (header != layoutCode)
      return;
    ++summary.total;
    summary.lastNumber = number;
    if (pending.count == PendingDates::kCapacity)
      settle();
    pending.at[pending.count] = static_cast<std::uint32_t>(at);
    pending.length[pending.count] = static_cast<std::uint32_t>(line.size());
    ++pending.count;
  }
};

// The bytes of the window from index at to the end of its part of the log.
std::string_view windowLine(const LogReader& reader, std::size_t at) {
  return std::string_view(reinterpret_cast<const char*>(reader.window.data()) + at,
                          dataEnd(reader) - at);
}

// Counts line by line: every line that ends before the refill point is walked here with the
// window's bytes in local hands; a line that runs on to it is stepped over by stepLine, which
// refills the window. False on a read failure.
bool countByLines(HeaderCounter& counter, LegacyWindow& legacy) {
  LogReader& reader = counter.reader;
  const bool followLegacy = counter.layoutCode == kPlainLayout;
  auto settle = [&] { counter.settle(); };
  while (!atEndOfLog(reader)) {
    const char* bytes = reinterpret_cast<const char*>(reader.window.data());
    const std::size_t end = dataEnd(reader);
    const std::size_t limit = std::min(end, reader.refillAt);
    const std::int64_t base = reader.base;
    std::size_t pos = reader.pos;
    while (pos < limit) {
      std::string_view line(bytes + pos, end - pos);
      if (mayBeHeader(line, counter.layoutCode)) {
        reader.pos = pos;
        counter.note(followLegacy ? legacyLine(reader, legacy) : line, pos);
      }
      std::size_t lineEnd = reader.breaks.next(pos);
      if (lineEnd >= limit)
        break;
      std::size_t next = lineEnd + 1;
      if (bytes[lineEnd] == '\r' && next < end && bytes[next] == '\n')
        ++next;
      if (followLegacy)
        followLine(legacy, base + static_cast<std::int64_t>(lineEnd),
                   base + static_cast<std::int64_t>(next), reader.size);
      pos = next;
    }
    reader.pos = pos;
    if (pos >= limit) {
      if (atEndOfLog(reader))
        break;
      settle();
      if (!refill(reader))
        return false;
      continue;
    }
    // The line at pos runs on to the refill point (its test was made above).
    if (!stepLine(reader, legacy, settle))
      return false;
  }
  return true;
}

// The column at which every header of the layout holds one fixed byte that body lines seldom
// hold there, or -1: H headers have "[" at column 5, compact headers "/" at column 18.
int markColumn(Layout layoutCode, char& mark) {
  if (layoutCode == kHLayout) {
    mark = '[';
    return 5;
  }
  if (layoutCode == kCompactLayout) {
    mark = '/';
    return 18;
  }
  return -1;
}

// The last CR or LF in the window's bytes [from, to), or npos.
std::size_t lastLineBreak(const LogReader& reader, std::size_t from, std::size_t to) {
  const unsigned char* bytes = reader.window.data();
  for (std::size_t i = to; i > from; --i) {
    if (bytes[i - 1] == '\r' || bytes[i - 1] == '\n')
      return i - 1;
  }
  return std::string_view::npos;
}

// Notes the headers that start after the line start from and before the line start until:
// only the lines whose byte at the mark column is the mark can be headers (a header line
// never starts with an LF, so the byte before it tells a line start).
void noteMarkedHeaders(HeaderCounter& counter, std::size_t from, std::size_t until, int column,
                       char mark) {
  const unsigned char* bytes = counter.reader.window.data();
  const std::size_t end = dataEnd(counter.reader);
  markedlines::forEachMarkedLine(bytes, from, until, end, static_cast<std::size_t>(column),
                                 static_cast<unsigned char>(mark), [&](std::size_t start) {
                                   std::string_view line = windowLine(counter.reader, start);
                                   if (mayBeHeader(line, counter.layoutCode))
                                     counter.note(line, start, true);
                                 });
}

// Counts by the mark column (layouts that have one): the line at the read position is tested,
// then the headers among the lines that start before the last line start of the window's
// part before the refill point, and the walk goes on from that line start. False on a read
// failure.
bool countByMarks(HeaderCounter& counter, LegacyWindow& legacy, int column, char mark) {
  LogReader& reader = counter.reader;
  auto settle = [&] { counter.settle(); };
  while (!atEndOfLog(reader)) {
    if (reader.pos >= reader.refillAt) {
      settle();
      if (!refill(reader))
        return false;
      continue;
    }
    const std::size_t pos = reader.pos;
    const std::size_t end = dataEnd(reader);
    std::string_view line = windowLine(reader, pos);
    if (mayBeHeader(line, counter.layoutCode))
      counter.note(line, pos);
    const std::size_t limit = std::min(end, reader.refillAt);
    const std::size_t lastBreak = lastLineBreak(reader, pos, limit);
    if (lastBreak == std::string_view::npos) {
      // The line at pos runs on to the refill point (or to the end of the log).
      if (!stepLine(reader, legacy, settle))
        return false;
      continue;
    }
    std::size_t next = lastBreak + 1;
    if (reader.window[lastBreak] == '\r' && next < end && reader.window[next] == '\n')
      ++next;
    noteMarkedHeaders(counter, pos, next, column, mark);
    reader.pos = next;
  }
  return true;
}

// Counts the headers from the read position to the end of the log, noting the last number
// and the date of the last header that has one. False on a read failure.
bool countRest(LogReader& reader, Layout layoutCode, const AgeWindow& window, LogSummary& summary,
               LegacyWindow& legacy) {
  HeaderCounter counter{reader, layoutCode, window, summary, {}};
  char mark = 0;
  int column = markColumn(layoutCode, mark);
  bool counted =
      column >= 0 ? countByMarks(counter, legacy, column, mark) : countByLines(counter, legacy);
  if (!counted)
    return false;
  counter.settle();
  return true;
}

}  // namespace

bool scanLog(LogReader& reader, Layout layoutCode, const AgeWindow& window, LogSummary& summary) {
  summary.firstNumber = reader.firstNumber;
  summary.size = reader.size;
  LegacyWindow legacy;  // the scan starts where opening the log left the reader
  findMessageDate(legacyLine(reader, legacy), layoutCode, window, summary.firstDate);
  if (!scanLeadingOld(reader, layoutCode, window, summary, legacy))
    return false;
  summary.total = summary.old;
  return countRest(reader, layoutCode, window, summary, legacy);
}

void formatNumber(std::string& out, std::int64_t value, int width, char fill, char trailing) {
  std::string digits;
  if (value > 0)
    digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += fill;
  out += digits;
  if (trailing != 0)
    out += trailing;
}

std::string summaryLine(const LogSummary& s) {
  std::string line;
  formatNumber(line, s.firstDate.year, 2, '0', '/');
  formatNumber(line, s.firstDate.month, 2, '0', '/');
  formatNumber(line, s.firstDate.day, 2, '0', '=');
  formatNumber(line, s.firstNumber, 5, '0', ' ');
  formatNumber(line, s.lastDate.year, 2, '0', '/');
  formatNumber(line, s.lastDate.month, 2, '0', '/');
  formatNumber(line, s.lastDate.day, 2, '0', '=');
  formatNumber(line, s.lastNumber, 5, '0', ' ');
  formatNumber(line, s.total, 5, ' ', 0);
  line += "\x94\xad\x8c\xbe";  // 発言 (messages)
  formatNumber(line, s.size, 9, ' ', 0);
  line += "byte";
  line += kLineEnd;
  return line;
}

bool printLogSummary(const LogSummary& summary) {
  return printText(summaryLine(summary));
}
