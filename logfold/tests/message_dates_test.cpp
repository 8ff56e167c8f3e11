// Tests of the age window, date finding and judging, the number field and the summary line.
#include "logfold/message_dates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds full years such as 1998, unlike the two-digit years in the MessageDate values further
// down, so the two are not interchangeable.
struct Day {
  int year, month, day;
};

// Each row subtracts T days from today by the calendar: 1998-03-02 with T 3 steps back over March
// 1 and February 28 to February 27, while 1996-03-01 with T 1 lands on the leap day.
TEST(LogfoldAgeWindow, StartDays) {
  struct Case {
    Day today;
    std::int32_t t;
    Day start;
    // Expected to be 255 for T 0, 0 for T from 1 to 999, and 1 from 1000 up; the rows for 999 and
    // 1000 pin that boundary.
    int mode;
  };
  // The last row crosses whole four-year cycles: 1461 * 3 is 4383 days, exactly twelve years with
  // three leap days, so one day more gives December 19 instead of December 20.
  const Case cases[] = {
      {{1998, 3, 2}, 3, {1998, 2, 27}, 0},
      {{1998, 5, 10}, 10, {1998, 4, 30}, 0},
      {{1998, 5, 10}, 0, {1998, 5, 10}, 255},
      {{1998, 5, 10}, 1, {1998, 5, 9}, 0},
      {{1998, 5, 10}, 9, {1998, 5, 1}, 0},
      {{1996, 3, 1}, 1, {1996, 2, 29}, 0},
      {{1998, 1, 5}, 10, {1997, 12, 26}, 0},
      {{2026, 12, 20}, 365, {2025, 12, 20}, 0},
      {{2026, 12, 20}, 999, {2024, 3, 26}, 0},
      {{2026, 12, 20}, 1000, {2024, 3, 25}, 1},
      // All 32 bits of T count: 40000 days is about 109.5 years, not a 16-bit negative.
      {{2026, 12, 20}, 40000, {1917, 6, 15}, 1},
      {{2026, 12, 20}, 1461 * 3 + 1, {2014, 12, 19}, 1},
  };
  for (const Case& c : cases) {
    AgeWindow w = setAgeWindow({c.today.year, c.today.month, c.today.day}, c.t);
    std::string what = std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                       std::to_string(c.today.day) + " T" + std::to_string(c.t);
    EXPECT_EQ(w.startYear, c.start.year) << what;
    EXPECT_EQ(w.startMonth, c.start.month) << what;
    EXPECT_EQ(w.startDay, c.start.day) << what;
    EXPECT_EQ(w.mode, c.mode) << what;
    // The window has to carry today as well as the start, because findMessageDate gets no other
    // source for it when it judges a date without a year.
    EXPECT_EQ(w.todayMonth, c.today.month) << what;
  }
}

TEST(LogfoldAgeWindow, LargestTGoesFarBackQuickly) {
  // 2147483647 days are about 5.88 million years, so the start year is negative, near -5877600;
  // the bound below leaves room and does not pin the exact day.
  AgeWindow w = setAgeWindow({2026, 12, 20}, 2147483647);
  EXPECT_LT(w.startYear, -5000000);
  EXPECT_GE(w.startDay, 1);
  EXPECT_LE(w.startDay, 31);
}

// A leading space counts as a zero, but a space in the second place, a non-digit or a field
// shorter than two characters gives -1, which no valid field can yield.
TEST(LogfoldTwoDigitField, Values) {
  EXPECT_EQ(twoDigitField("05"), 5);
  EXPECT_EQ(twoDigitField(" 5"), 5);
  EXPECT_EQ(twoDigitField("99"), 99);
  EXPECT_EQ(twoDigitField("5 "), -1);
  EXPECT_EQ(twoDigitField("x5"), -1);
  EXPECT_EQ(twoDigitField("5"), -1);
  EXPECT_EQ(twoDigitField(""), -1);
}

// The text before the date is 16 bytes long, so the first "/" falls at column 18 both for
// "98/02/27" and for "02/27".
const std::string kCompactLine(std::string date) {
  return "  123 ABC01234  " + date + " 10:00 subject\r\n";
}

TEST(LogfoldFindMessageDate, Judging) {
  // The start day itself is already old: 98/02/27 is expected as -1 and 98/02/28 as 1. With T 0
  // this makes today's messages old and only later dates new.
  const AgeWindow t3 = setAgeWindow({1998, 3, 2}, 3);  // start 1998-02-27
  const AgeWindow t0 = setAgeWindow({1998, 3, 2}, 0);  // start today
  const AgeWindow t1000 = setAgeWindow({1998, 3, 2}, 1000);
  struct Case {
    std::string line;
    int layout;
    const AgeWindow* window;
    // Compared by sign only, so the size of a nonzero result is not fixed by this test.
    int sign;  // -1 old, 0 no date, 1 new
    MessageDate date;
  };
  const std::string plainHeader = "123/X01   ABC01234 subject\r\n";
  // The 85-byte limit applies to the first "/", not to the whole date: after 82 filler bytes it is
  // at index 84 and the date is found, though its end lies further on; after 83 it is at index 85
  // and is missed. The plain layout's line end obeys the same limit: the 18 header bytes plus 66
  // put the CR at index 84, plus 67 at index 85. Month and day are not checked against the
  // calendar, so 13/45 is still reported as found.
  const Case cases[] = {
      {kCompactLine("98/02/27"), kCompactLayout, &t3, -1, {98, 2, 27}},
      {kCompactLine("98/02/28"), kCompactLayout, &t3, 1, {98, 2, 28}},
      {kCompactLine("98/01/30"), kCompactLayout, &t3, -1, {98, 1, 30}},
      {kCompactLine("99/01/01"), kCompactLayout, &t3, 1, {99, 1, 1}},
      {kCompactLine("99/12/31"), kCompactLayout, &t3, 1, {99, 12, 31}},
      {kCompactLine("03/01/05"), kCompactLayout, &t3, 1, {3, 1, 5}},
      {kCompactLine("97/12/31"), kCompactLayout, &t3, -1, {97, 12, 31}},
      {kCompactLine("98/03/02"), kCompactLayout, &t0, -1, {98, 3, 2}},
      {kCompactLine("98/03/03"), kCompactLayout, &t0, 1, {98, 3, 3}},
      // Dates without a year lie between the start and today, both within one year.
      {kCompactLine("02/28"), kCompactLayout, &t3, 1, {0, 2, 28}},
      {kCompactLine("02/27"), kCompactLayout, &t3, -1, {0, 2, 27}},
      {kCompactLine("03/02"), kCompactLayout, &t3, 1, {0, 3, 2}},
      {kCompactLine("03/03"), kCompactLayout, &t3, -1, {0, 3, 3}},
      {kCompactLine("01/15"), kCompactLayout, &t3, -1, {0, 1, 15}},
      {kCompactLine("13/45"), kCompactLayout, &t3, -1, {0, 13, 45}},
      {kCompactLine("01/15"), kCompactLayout, &t1000, 1, {0, 1, 15}},
      {kCompactLine("03/02"), kCompactLayout, &t0, -1, {0, 3, 2}},
      // The year 00 is stored as 0 and judged as a date without a year.
      {kCompactLine("00/03/01"), kCompactLayout, &t3, 1, {0, 3, 1}},
      {kCompactLine("00/01/01"), kCompactLayout, &t3, -1, {0, 1, 1}},
      // A "/" at column 0 or 1 has no digits before it.
      {"/02/28 x\r\n", kCompactLayout, &t3, 0, {}},
      {"1/02/28 x\r\n", kCompactLayout, &t3, 0, {}},
      {"  123 ABC01234  no date here\r\n", kCompactLayout, &t3, 0, {}},
      {"  123 ABC01234\r\n02/28\r\n", kCompactLayout, &t3, 0, {}},
      // Y/M/D with a day of 00 is skipped, and the search goes on behind it.
      {"  1 98/02/00 03/01\r\n", kCompactLayout, &t3, 1, {0, 3, 1}},
      {"  1 98/00/10 x\r\n", kCompactLayout, &t3, 0, {}},
      // The plain layout's date is on the line after the header.
      {plainHeader + " 01    98/02/28 10:00  00120\r\n", kPlainLayout, &t3, 1, {98, 2, 28}},
      {plainHeader + " 01    98/02/27 10:00\r\n", kPlainLayout, &t3, -1, {98, 2, 27}},
      {"123/X01   ABC01234 98/03/01\r\n 01    98/02/27\r\n", kPlainLayout, &t3, -1, {98, 2, 27}},
      {"123/X01   ABC01234 x\n 01    98/02/28\r\n", kPlainLayout, &t3, 1, {98, 2, 28}},
      {"123/X01   ABC01234 x\r 01    98/02/28\r\n", kPlainLayout, &t3, 1, {98, 2, 28}},
      {"123/X01   ABC01234" + std::string(67, 'x') + "\r\n 01    98/02/28\r\n",
       kPlainLayout,
       &t3,
       0,
       {}},
      {"123/X01   ABC01234" + std::string(66, 'x') + "\r\n 01    98/02/28\r\n",
       kPlainLayout,
       &t3,
       1,
       {98, 2, 28}},
      {"123/X01   ABC01234 x", kPlainLayout, &t3, 0, {}},
      // At most 85 bytes of the line are searched.
      {std::string(83, 'x') + "98/02/28\r\n", kCompactLayout, &t3, 0, {}},
      {std::string(82, 'x') + "98/02/28\r\n", kCompactLayout, &t3, 1, {98, 2, 28}},
  };
  for (const Case& c : cases) {
    // Preset to values no row expects, so that a search without a result can be shown to leave the
    // caller's date untouched.
    MessageDate date{7, 7, 7};
    int result = findMessageDate(c.line, c.layout, *c.window, date);
    int sign = result > 0 ? 1 : result < 0 ? -1 : 0;
    EXPECT_EQ(sign, c.sign) << c.line;
    MessageDate expected = c.sign == 0 ? MessageDate{7, 7, 7} : c.date;
    EXPECT_EQ(date.year, expected.year) << c.line;
    EXPECT_EQ(date.month, expected.month) << c.line;
    EXPECT_EQ(date.day, expected.day) << c.line;
  }
}

TEST(LogfoldFormatNumber, Fields) {
  struct Case {
    std::int64_t value;
    int width;
    char fill;
    char trailing;
    const char* expected;
  };
  // The width is a minimum: 123456 in five places keeps all six digits. A negative value prints as
  // blanks, so -4 in three places gives three spaces and then the trailing character. A trailing
  // character of 0 adds nothing.
  const Case cases[] = {
      {5, 2, '0', '/', "05/"},       {0, 2, '0', '/', "00/"},
      {95, 2, '0', 0, "95"},         {123, 5, '0', ' ', "00123 "},
      {123456, 5, '0', 0, "123456"}, {333, 5, ' ', 0, "  333"},
      {-4, 3, ' ', 'x', "   x"},     {999999999, 9, ' ', 0, "999999999"},
  };
  for (const Case& c : cases) {
    std::string out;
    formatNumber(out, c.value, c.width, c.fill, c.trailing);
    EXPECT_EQ(out, c.expected) << c.value;
  }
}

TEST(LogfoldSummary, Line) {
  LogSummary s;
  s.total = 333;
  s.firstNumber = 123;
  s.firstDate = {95, 1, 2};
  s.lastNumber = 456;
  s.lastDate = {95, 3, 4};
  s.size = 123456;
  EXPECT_EQ(summaryLine(s), "95/01/02=00123 95/03/04=00456   333\x94\xad\x8c\xbe   123456byte\r\n");
  // In a default summary the numbers and dates print as zeros, but total and size print as blanks
  // of their full widths, five and nine, so the columns stay aligned.
  LogSummary empty;
  EXPECT_EQ(summaryLine(empty),
            "00/00/00=00000 00/00/00=00000      \x94\xad\x8c\xbe         byte\r\n");
}

}  // namespace
