// Reading the options of the command line and deriving the work file stem and archive
// directory.
#include "ageoff/settings.h"

#include <array>

#include "ageoff/dates.h"
#include "platform/ascii.h"

namespace ageoff {

namespace {

std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A count or a number of days as an option holds it: blanks, an optional "+", then digits and
// nothing else. A "-" is refused: "-d30" and "-300" are the option style of other programs,
// and a negative count or day limit would move every message.
bool isUnsignedNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos)
    return false;
  if (text[at] == '+')
    ++at;
  if (at == text.size())
    return false;
  for (; at < text.size(); ++at) {
    if (!platform::isDigit(text[at]))
      return false;
  }
  return true;
}

constexpr std::array<std::size_t, 6> kDateDigitColumns = {0, 1, 3, 4, 6, 7};

// A date YY/MM/DD: two digits each, a month 01-12 and a day 01-31 (the bytes at 2 and 5 are
// separators and not examined).
bool isDateText(std::string_view text) {
  if (text.size() != 8)
    return false;
  for (std::size_t column : kDateDigitColumns) {
    if (!platform::isDigit(text[column]))
      return false;
  }
  std::int64_t month = readDecimal(text.substr(3, 2));
  std::int64_t day = readDecimal(text.substr(6, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool applyOption(std::string_view option, RunSettings& settings) {
  char first = option.empty() ? '\0' : option[0];
  switch (first) {
    case 'M':
      settings.layout = Layout::m;
      return true;
    case 'H':
      settings.layout = Layout::h;
      return true;
    case 'd':
      if (!isUnsignedNumber(option.substr(1)))
        return false;
      settings.days = readDecimal(option.substr(1));
      return true;
    case 'D':
      if (!isDateText(option.substr(1)))
        return false;
      settings.baseDay = dayNumberOfText(bytesOf(option.substr(1)));
      settings.days = 0;
      return true;
    default:
      if (!isUnsignedNumber(option))
        return false;
      settings.keepCount = readDecimal(option);
      return true;
  }
}

}  // namespace

bool readOptions(std::span<const std::string_view> options, std::int64_t today,
                 RunSettings& settings, std::string_view& refused) {
  settings.layout = Layout::plain;
  settings.keepCount = kDefaultKeepCount;
  settings.days = kDefaultDays;
  settings.baseDay = today;
  for (std::string_view option : options) {
    if (!applyOption(option, settings)) {
      refused = option;
      return false;
    }
  }
  settings.threshold = settings.baseDay - settings.days;
  return true;
}

std::string temporaryPathFor(const std::string& logPath, platform::PathRules rules) {
  std::size_t nameStart = platform::fileNameStart(logPath, rules);
  std::size_t dot = platform::lastCharacterBefore(logPath, logPath.size(), rules,
                                                  [](char byte) { return byte == '.'; });
  std::string path = dot != std::string::npos && dot >= nameStart ? logPath.substr(0, dot) + ".TMP"
                                                                  : logPath + ".TMP";
  if (path == logPath)
    path = logPath + ".TMP";
  return path;
}

std::string workFileStemFor(const std::string& logPath, platform::PathRules rules) {
  return std::string(platform::fileNamePart(temporaryPathFor(logPath, rules), rules));
}

std::string archiveDirectoryOf(const std::string& archivePath, platform::PathRules rules) {
  return std::string(platform::directoryPrefix(archivePath, rules));
}

}  // namespace ageoff
