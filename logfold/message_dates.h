// Message dates and their age: the age window (the day T days before today), finding a
// message's date in its header (or, in the plain layout, on the line after it) and judging it
// old or new, the scan that counts a log's messages and its leading old ones, and the
// one-line summary of a log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logfold/log_reader.h"
#include "platform/system.h"

struct MessageDate {
  int year = 0;  // two digits as written; 0 when the date was written without a year
  int month = 0;
  int day = 0;
};

struct AgeWindow {
  int startYear = 0;  // with its century; may lie far in the past for a large T
  int startMonth = 0;
  int startDay = 0;
  int mode = 0;  // 1: every date without a year is new (T >= 1000); 255: old (T = 0)
  int todayYear = 0;
  int todayMonth = 0;
  int todayDay = 0;
};

// Sets the window from today and T (all 32 bits of T are used).
AgeWindow setAgeWindow(platform::CalendarDate today, std::int32_t ageDays);

// The value of a two-byte field at text: " 5" is 5, "05" is 5, anything else -1.
int twoDigitField(std::string_view text);

// Finds the date of the message whose header line starts line and judges it against window:
// > 0 new, < 0 old, 0 no date found. A found date is stored in date. (layoutCode is an int so
// that a table of cases may hold any code.)
int findMessageDate(std::string_view line, int layoutCode, const AgeWindow& window,
                    MessageDate& date);

struct LogSummary {
  std::int32_t total = 0;  // header lines of the log's layout
  std::int32_t old = 0;    // header lines before the first one whose message is not old
  std::int32_t firstNumber = 0;
  MessageDate firstDate;
  std::int32_t lastNumber = 0;
  MessageDate lastDate;
  std::int64_t size = 0;
};

// Counts the log from the first header on, where openLog left the reader; false on a read
// failure.
bool scanLog(LogReader& reader, Layout layoutCode, const AgeWindow& window, LogSummary& summary);

// Appends value right-aligned in width places filled with fill (a value of 0 or less: width
// fill characters), then trailing unless it is 0.
void formatNumber(std::string& out, std::int64_t value, int width, char fill, char trailing);

// The summary line, CR LF included.
std::string summaryLine(const LogSummary& summary);
// Prints the summary line on standard output in one piece; false when the write failed.
bool printLogSummary(const LogSummary& summary);
