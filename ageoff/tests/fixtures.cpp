// Builders of the byte fixtures and the program runner of the ager's tests.
#include "fixtures.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace ageoff_test {

namespace {

// Pads on the left only and never cuts: padded(7, 3, '0') is "007", while padded(1000, 3, '0')
// stays "1000" and pushes every later column of its header one to the right.
std::string padded(int number, int width, char fill) {
  std::string text = std::to_string(number);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), fill);
  return text;
}

// Indexed by month 1-12; slot 0 is filler that lets the month be used as it is. February counts 28
// days in every year, so both conversions below work with years of 365 days.
constexpr std::array<int, 13> kDaysBefore = {0,   0,   31,  59,  90,  120, 151,
                                             181, 212, 243, 273, 304, 334};

}  // namespace

// The columns must match looksLikeHHeader: number at 0-2, "  [" at 3, date at 6-13, "]" at 20,
// sender at 23-30. A number above 999 would shift them.
std::string hHeader(int number, const std::string& date) {
  return padded(number, 3, '0') + "  [" + date + " 10:00]  ABC01234      \r\n";
}

std::string hMessage(int number, const std::string& date) {
  return hHeader(number, date) + "h body " + std::to_string(number) + "\r\n";
}

// Sixteen bytes of free text at columns 4-19 of an M header.
const std::string kMSubject = "subject text 16.";

// Two bytes of number, two spaces, 16 of subject, two spaces, 8 of sender and 10 spaces make 40,
// the column where the date starts.
std::string mDated(int number, const std::string& date) {
  return padded(number, 2, ' ') + "  " + kMSubject + "  ABC01234" + std::string(10, ' ') + date +
         " 10:00\r\n";
}

// The sender text is 16 bytes long, so with two spaces after it the date again falls on column 40;
// changing its length moves the date.
std::string mForwarded(int number, const std::string& date) {
  return padded(number, 2, ' ') + " *" + kMSubject + "  ABC>forwarded123  " + date + " 10:00\r\n";
}

std::string mShort(int number) {
  return padded(number, 2, ' ') + "  " + kMSubject + "  ABC>X\r\n";
}

// With an 8-byte sender and two spaces the month and day start at column 32, not at 40 as in the
// dated forms.
std::string mMonthDay(int number, const std::string& monthDay) {
  return padded(number, 2, ' ') + "  " + kMSubject + "  ABC01234  " + monthDay + " 10:00\r\n";
}

std::string mMessage(const std::string& header, int number) {
  return header + "m body " + std::to_string(number) + "\r\n";
}

std::string plainStart(const std::string& key) {
  return key + "/      ABC01234 title\r\n";
}

std::string plainDateLine(const std::string& block, const std::string& date) {
  return " " + block + "    " + date + " 10:00\r\n";
}

std::string plainMessage(const std::string& key, const std::string& date, const std::string& body) {
  return plainStart(key) + plainDateLine("01", date) + body + kTerminator;
}

// Cuts by length alone without looking at the bytes, so the message has to end with kTerminator,
// as those of plainMessage do. A message ending "body\r\n \x08\r\n" becomes one ending
// "body\r\n\r\n".
std::string plainArchived(const std::string& message) {
  return message.substr(0, message.size() - kTerminator.size()) + kCrLf;
}

std::string compactMessage(int number, const std::string& date) {
  return padded(number, 5, ' ') + " ABC01234  " + date + " 10:00 title\r\n" + "c body " +
         std::to_string(number) + "\r\n";
}

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

// Tests the half-open range from..to without a bounds check: callers compare line.size() first,
// and the && order in the functions below keeps it that way.
bool allOf(const std::string& line, std::size_t from, std::size_t to, bool (*test)(char)) {
  for (std::size_t i = from; i < to; ++i) {
    if (!test(line[i]))
      return false;
  }
  return true;
}

// "CCC  [CC/CC/CC CC:CC]  EEECCCCC": the fixed columns of an H header.
bool looksLikeHHeader(const std::string& line) {
  return line.size() >= 31 && allOf(line, 0, 3, isDigit) && line.compare(3, 3, "  [") == 0 &&
         line[20] == ']' && allOf(line, 23, 26, isCapital) && allOf(line, 26, 31, isDigit);
}

// "DC J" and sixteen bytes, two spaces, three capitals, then a digit or ">".
bool looksLikeMHeader(const std::string& line) {
  // Column 3 is left untested because it holds a space or, in a forwarded header, "*"; the subject
  // at 4-19 may be anything.
  return line.size() >= 26 && (line[0] == ' ' || isDigit(line[0])) && isDigit(line[1]) &&
         line[2] == ' ' && line.compare(20, 2, "  ") == 0 && allOf(line, 22, 25, isCapital) &&
         (isDigit(line[25]) || line[25] == '>');
}

bool looksLikeCompactHeader(const std::string& line) {
  return line.size() >= 19 && isDigit(line[4]) && line[5] == ' ' && allOf(line, 6, 9, isCapital) &&
         allOf(line, 9, 14, isDigit) && line[18] == '/';
}

// A leading digit is enough, so a body line such as "12 apples" counts too and must survive as
// well. The other tests are needed for numbers padded with spaces, such as " 1" in an M header.
bool looksLikeMessageStart(const std::string& line) {
  return (!line.empty() && isDigit(line[0])) || looksLikeHHeader(line) || looksLikeMHeader(line) ||
         looksLikeCompactHeader(line);
}

}  // namespace

// Each file is split on its own, so a last line without LF is not joined to the next file's first
// line. Counts add up over the files: a header once in the log and once in the archive gives 2.
std::map<std::string, std::size_t> messageStartsIn(const std::vector<std::string>& files) {
  std::map<std::string, std::size_t> starts;
  for (const std::string& file : files) {
    std::size_t at = 0;
    while (at < file.size()) {
      std::size_t end = file.find('\n', at);
      std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\x1a')) line.pop_back();
      // A rewritten H log ends with the closing prompt "HP>", right after a last line that had
      // no line end.
      if (line.size() > 3 && line.ends_with("HP>"))
        line.resize(line.size() - 3);
      if (looksLikeMessageStart(line))
        ++starts[line];
      at = end == std::string::npos ? file.size() : end + 1;
    }
  }
  return starts;
}

void expectNoMessageLost(const std::vector<std::string>& before,
                         const std::vector<std::string>& after, const std::string& where) {
  // Not const, because kept[line] adds a missing line with count 0; a lost header then fails as 0
  // >= 1. Extra copies afterwards pass, so duplicates have to be caught by other checks.
  std::map<std::string, std::size_t> kept = messageStartsIn(after);
  for (const auto& [line, count] : messageStartsIn(before))
    EXPECT_GE(kept[line], count) << where << ": a message lost: " << line;
}

// Example: 98/11/01 is 98 * 365 + 304 + 1 - 1 = 36074. A 29 February gets the same number as 1
// March, 31 + 29 - 1 = 59 days into the year.
std::int64_t dayNumberOf(int year, int month, int day) {
  return static_cast<std::int64_t>(year) * 365 + kDaysBefore[static_cast<std::size_t>(month)] +
         day - 1;
}

// Reverses dayNumberOf: 36074 gives year 98 and day 304; December starts at 334, too late, so the
// month is 11 and the day 1. The number must not be negative, since the month search relies on
// January's 0 to stop.
std::string dateText(std::int64_t dayNumber) {
  int year = static_cast<int>(dayNumber / 365);
  int dayOfYear = static_cast<int>(dayNumber % 365);
  int month = 12;
  while (kDaysBefore[static_cast<std::size_t>(month)] > dayOfYear) --month;
  int day = dayOfYear - kDaysBefore[static_cast<std::size_t>(month)] + 1;
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", year % 100, month, day);
  return text;
}

// The year is cut to two digits like the dates in the logs: tm_year 126 becomes 26. Day numbers
// therefore fall back at a century, and 1998 ranks above 2026.
std::int64_t todayNumber() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return dayNumberOf(local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
}

// With a null archive nothing is written to MES00.ALL, so a file already in dir stays for the
// program to find, and its text is not part of the loss check.
AgeResult runAger(const testsupport::TempDir& dir, const std::string& log,
                  const std::vector<std::string>& options, const std::string* archive) {
  testsupport::writeFile(dir.file("MES00.LOG"), log);
  if (archive != nullptr)
    testsupport::writeFile(dir.file("MES00.ALL"), *archive);
  std::vector<std::string> args = {"MES00.LOG", "MES00.ALL"};
  args.insert(args.end(), options.begin(), options.end());
  testsupport::RunOptions runOptions;
  runOptions.workingDirectory = dir.path();
  AgeResult result;
  result.run = testsupport::runProgram(testsupport::programPath("ageoff"), args, runOptions);
  result.logExists = testsupport::fileExists(dir.file("MES00.LOG"));
  result.log = testsupport::readFile(dir.file("MES00.LOG"));
  result.archiveExists = testsupport::fileExists(dir.file("MES00.ALL"));
  result.archive = testsupport::readFile(dir.file("MES00.ALL"));
  std::string where = "ageoff MES00.LOG MES00.ALL";
  for (const std::string& option : options) where += " " + option;
  expectNoMessageLost({log, archive == nullptr ? std::string() : *archive},
                      {result.log, result.archive}, where);
  return result;
}

// Moves on by one byte after each hit, so "aa" is found twice in "aaa". An empty part is counted
// at every position, text.size() + 1 times.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

std::vector<std::string> workFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  // With the error code a directory that cannot be opened yields no entries instead of throwing,
  // so an empty result alone does not prove that the directory exists.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".work~"))
      names.push_back(name);
  }
  return names;
}

}  // namespace ageoff_test
