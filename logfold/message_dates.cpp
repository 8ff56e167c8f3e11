// Age window, date finding and judging, the counting scan and the summary line.
#include "logfold/message_dates.h"

#include <cstddef>

#include "logfold/messages.h"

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

bool isDigitByte(int byte) {
  return byte >= '0' && byte <= '9';
}

int fieldAt(std::string_view line, std::size_t column) {
  return column < line.size() ? twoDigitField(line.substr(column)) : -1;
}

// The field of the two bytes before column p: none when they would lie before the line.
int fieldBefore(std::string_view line, std::size_t p) {
  return p >= 2 ? fieldAt(line, p - 2) : -1;
}

// Where the date search starts: the header line itself, or in the plain layout the line after
// it (npos when the header line does not end within 85 bytes).
std::size_t dateSearchStart(std::string_view line, int layoutCode) {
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
  if (!isDigitByte(second))
    return -1;
  if (first == ' ')
    return second - '0';
  if (isDigitByte(first))
    return (first - '0') * 10 + (second - '0');
  return -1;
}

int findMessageDate(std::string_view line, int layoutCode, const AgeWindow& window,
                    MessageDate& date) {
  std::size_t start = dateSearchStart(line, layoutCode);
  if (start == std::string_view::npos)
    return 0;
  MessageDate found;
  if (!searchDate(line, start, found))
    return 0;
  date = found;
  return found.year != 0 ? judgeDatedYear(found, window) : judgeWithoutYear(found, window);
}

int scanLog(LogReader& reader, int layoutCode, const AgeWindow& window, LogSummary& summary) {
  summary.firstNumber = reader.firstNumber;
  summary.size = reader.size;
  findMessageDate(currentLine(reader), layoutCode, window, summary.firstDate);
  std::int32_t number = 0;
  // The leading old messages, up to the first header that is new or has no date.
  while (!atEndOfLog(reader)) {
    if (headerAt(reader, layoutCode, number) == layoutCode) {
      summary.lastNumber = number;
      if (findMessageDate(currentLine(reader), layoutCode, window, summary.lastDate) >= 0)
        break;
      ++summary.old;
    }
    if (nextLine(reader) < 0)
      return -1;
  }
  summary.total = summary.old;
  while (!atEndOfLog(reader)) {
    if (headerAt(reader, layoutCode, number) == layoutCode) {
      ++summary.total;
      summary.lastNumber = number;
      findMessageDate(currentLine(reader), layoutCode, window, summary.lastDate);
    }
    if (nextLine(reader) < 0)
      return -1;
  }
  return layoutCode;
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
