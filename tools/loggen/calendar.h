// Civil dates for the generator: day numbers on the real (proleptic Gregorian) calendar,
// parsing of YYYY-MM-DD and the local date of the machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace loggen {

struct CivilDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

// Days since 1970-01-01 (negative before it).
std::int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(std::int64_t days);

// Strict YYYY-MM-DD with a real day of its month; false for anything else.
bool parseIsoDate(std::string_view text, CivilDate& date);

// The machine's local date; false when the clock cannot be read.
bool localToday(CivilDate& date);

}  // namespace loggen
