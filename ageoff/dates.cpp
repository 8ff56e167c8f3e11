// Date fields, day numbers and the year window of the threshold comparison.
#include "ageoff/dates.h"

#include <array>

#include "platform/ascii.h"

namespace ageoff {

namespace {

constexpr std::array<std::int64_t, 13> kDaysBeforeMonth = {0,   0,   31,  59,  90,  120, 151,
                                                           181, 212, 243, 273, 304, 334};
// The clamp runs after every digit, so value * 10 + 9 stays near 21 billion at most and a digit
// run of any length cannot overflow 64 bits.
constexpr std::int64_t kSaturation = 2147483647;
constexpr std::int64_t kWindowYears = 50;

struct DateFields {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
};

// The two-character field at start of text, or what of it the text holds. Two digits, as
// nearly every date has them, read as the decimal reader reads them.
std::int64_t readField(std::span<const unsigned char> text, std::size_t start) {
  if (start >= text.size())
    return 0;
  if (text.size() - start >= 2 && platform::isDigit(text[start]) &&
      platform::isDigit(text[start + 1]))
    return (text[start] - '0') * 10 + (text[start + 1] - '0');
  // At most two bytes are passed on, so a field cannot run into its separator: " 7" and "7/" both
  // read as 7, and "-5" gives -5.
  return readDecimal(text.subspan(start, text.size() - start < 2 ? text.size() - start : 2));
}

DateFields readDateFields(std::span<const unsigned char> text) {
  return {readField(text, 0), readField(text, 3), readField(text, 6)};
}

}  // namespace

std::int64_t readDecimal(std::span<const unsigned char> text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::int64_t value = 0;
  for (; at < text.size() && platform::isDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > kSaturation)
      value = kSaturation;
  }
  return negative ? -value : value;
}

std::int64_t readDecimal(std::string_view text) {
  return readDecimal(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::int64_t dayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
  std::size_t monthIndex = month < 0 ? 0 : month > 12 ? 12 : static_cast<std::size_t>(month);
  // 98/12/01 gives 98 * 365 + 334 + 1 - 1 = 36104. The day is not range-checked: day 0 falls on
  // the day before the month begins, and a large day runs on into later months.
  return year * 365 + kDaysBeforeMonth[monthIndex] + day - 1;
}

std::int64_t dayNumberOfText(std::span<const unsigned char> text) {
  DateFields fields = readDateFields(text);
  return dayNumber(fields.year, fields.month, fields.day);
}

DateOrder compareDate(std::span<const unsigned char> dateText, std::int64_t threshold) {
  DateFields fields = readDateFields(dateText);
  // Undoes dayNumber: 36104 splits into year 98 and day of year 334.
  std::int64_t thresholdYear = (threshold / 365) % 100;
  std::int64_t thresholdDayOfYear = threshold % 365;
  std::int64_t year = fields.year;
  // At most one of the two shifts applies, and a gap of exactly 50 years shifts neither. Year 98
  // against threshold year 5 makes the threshold 105, so the message is old; year 3 against 98
  // becomes 103, so it is newer.
  if (year - thresholdYear > kWindowYears)
    thresholdYear += 100;
  if (thresholdYear - year > kWindowYears)
    year += 100;
  // Built from the shifted year, which dayNumberOfText would not know about.
  std::int64_t message = dayNumber(year, fields.month, fields.day);
  std::int64_t limit = thresholdYear * 365 + thresholdDayOfYear;
  if (message < limit)
    return DateOrder::old;
  return message == limit ? DateOrder::sameDay : DateOrder::newer;
}

}  // namespace ageoff
