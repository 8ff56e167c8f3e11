// Reading the options of the command line and deriving the work file stem and archive
// directory.
#include "ageoff/settings.h"

#include "ageoff/dates.h"

namespace ageoff {

namespace {

std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

void applyOption(std::string_view option, RunSettings& settings) {
  char first = option.empty() ? '\0' : option[0];
  switch (first) {
    case 'M':
      settings.layout = Layout::m;
      break;
    case 'H':
      settings.layout = Layout::h;
      break;
    case 'd':
      settings.days = readDecimal(option.substr(1));
      break;
    case 'D':
      settings.baseDay = dayNumberOfText(bytesOf(option.substr(1)));
      settings.days = 0;
      break;
    default:
      settings.keepCount = readDecimal(option);
      break;
  }
}

}  // namespace

void readOptions(std::span<const std::string_view> options, std::int64_t today,
                 RunSettings& settings) {
  settings.layout = Layout::plain;
  settings.keepCount = kDefaultKeepCount;
  settings.days = kDefaultDays;
  settings.baseDay = today;
  for (std::string_view option : options) applyOption(option, settings);
  settings.threshold = settings.baseDay - settings.days;
}

std::string temporaryPathFor(const std::string& logPath) {
  std::string::size_type slash = logPath.rfind('/');
  std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string::size_type dot = logPath.rfind('.');
  std::string path = dot != std::string::npos && dot >= nameStart ? logPath.substr(0, dot) + ".TMP"
                                                                  : logPath + ".TMP";
  if (path == logPath)
    path = logPath + ".TMP";
  return path;
}

std::string workFileStemFor(const std::string& logPath) {
  std::string path = temporaryPathFor(logPath);
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string archiveDirectoryOf(const std::string& archivePath) {
  std::string::size_type slash = archivePath.rfind('/');
  return slash == std::string::npos ? std::string() : archivePath.substr(0, slash + 1);
}

}  // namespace ageoff
