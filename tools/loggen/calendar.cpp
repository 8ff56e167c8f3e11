// Day-number arithmetic after the well-known era-based civil calendar algorithms, so that
// dates counted back over leap days and century years come out right.
#include "calendar.h"

#include <ctime>

namespace loggen {

// Converts between civil dates and day counts in which 1970-01-01 is day 0, and obtains dates from
// ISO text or the local clock. Both conversions count years from March, so that a leap day comes
// last, and group them in 400-year eras of 146097 days. The conversions check nothing, while the
// parser checks the month and day ranges.
std::int64_t daysFromCivil(const CivilDate& date) {
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so a negative year is lowered first: -1 becomes -400 / 400 =
  // -1, which keeps yearOfEra within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Leap days are taken out before dividing: day 1460, the 29 February ending the fourth year,
  // gives 1459 / 365 = 3, not 4.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  date.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

namespace {

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool readDigits(std::string_view text, int& value) {
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool parseIsoDate(std::string_view text, CivilDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return false;
  CivilDate parsed;
  if (!readDigits(text.substr(0, 4), parsed.year) || !readDigits(text.substr(5, 2), parsed.month) ||
      !readDigits(text.substr(8, 2), parsed.day)) {
    return false;
  }
  // The month is tested before daysInMonth uses it as an array index.
  if (parsed.year < 1000 || parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
      parsed.day > daysInMonth(parsed.year, parsed.month)) {
    return false;
  }
  // Assigned only now, so a rejected text leaves the caller's date unchanged.
  date = parsed;
  return true;
}

bool localToday(CivilDate& date) {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1))
    return false;
  const std::tm* local = std::localtime(&now);
  if (local == nullptr)
    return false;
  // tm_year counts from 1900 and tm_mon from 0.
  date.year = local->tm_year + 1900;
  date.month = local->tm_mon + 1;
  date.day = local->tm_mday;
  return true;
}

}  // namespace loggen
