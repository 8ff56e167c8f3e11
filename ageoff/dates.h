// Day numbers of the ager's 365-day calendar and the comparison of a date text with the
// threshold day.
//
// The calendar has no leap days and no centuries: a day number is YY x 365 + the days before
// the month + the day - 1. A two-digit year is placed within 50 years of the threshold's year.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ageoff {

enum class DateOrder { old = -1, sameDay = 0, newer = 1 };

// A number as the old runtime's decimal reader takes it: leading spaces and tabs skipped, an
// optional sign, then the digits up to the first non-digit; no digits read as 0. The value
// saturates at +-2147483647 instead of wrapping.
std::int64_t readDecimal(std::span<const unsigned char> text);
std::int64_t readDecimal(std::string_view text);

// A month outside 1 to 12 never reads outside the month table: a month below 0 counts as
// 0 (which the table holds as January), a month above 12 as December.
std::int64_t dayNumber(std::int64_t year, std::int64_t month, std::int64_t day);

// The day number of a date text YY/MM/DD (the bytes at 2 and 5 are not examined). Fields
// that run past the end of the text read as far as the text goes (nothing left reads as 0).
std::int64_t dayNumberOfText(std::span<const unsigned char> text);

DateOrder compareDate(std::span<const unsigned char> dateText, std::int64_t threshold);

}  // namespace ageoff
