/*
 * Builds the argument vectors for the suite's programs and takes apart the text they print. The
 * functions work on their arguments alone: they start no process, touch no file and keep no state,
 * so they can be called in any order. One link joins them: ageCommand gets its archive path from
 * archiveFor, so both forms of the command name the same archive.
 */
#include "mesview/suite_commands.h"

#include "platform/ascii.h"

namespace mesview {

namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  // Sizes are unsigned, so without this test the subtraction below would wrap around for a text
  // shorter than the ending.
  if (text.size() < ending.size())
    return false;
  std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (platform::upperAscii(tail[i]) != platform::upperAscii(ending[i]))
      return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> listingNames(std::string_view output) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string_view::npos)
      end = output.size();
    std::string_view name = output.substr(at, end - at);
    if (!name.empty() && name.back() == '\r')
      name.remove_suffix(1);
    // Blank lines give no name: "MAIL\r\n\r\nlast" yields MAIL and last.
    if (!name.empty())
      names.emplace_back(name);
    // After a last line without a newline, at becomes size + 1, which ends the loop.
    at = end + 1;
  }
  return names;
}

bool isLogName(std::string_view name) {
  // At least one character must stand before the extension, so ".LOG" alone is no log name.
  return name.size() > 4 &&
         (endsWithIgnoringCase(name, ".LOG") || endsWithIgnoringCase(name, ".ALL"));
}

std::string summaryLine(std::string_view output) {
  std::size_t end = output.find_first_of("\r\n");
  // Without a line end, end is npos and substr takes the whole output.
  return std::string(output.substr(0, end));
}

std::string archiveFor(const std::string& logPath) {
  std::size_t slash = logPath.rfind('/');
  std::size_t dot = logPath.rfind('.');
  // A dot before the last slash belongs to a directory. In "/a/b.c/MES00" the dot is at 4 and the
  // slash at 6, so ".ALL" is appended to the full path.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return logPath + ".ALL";
  return logPath.substr(0, dot) + ".ALL";
}

std::vector<std::string> listDirectoriesCommand(const std::string& logfold,
                                                const std::string& directory) {
  return {logfold, directory, "-LDS"};
}

std::vector<std::string> listFilesCommand(const std::string& logfold,
                                          const std::string& directory) {
  return {logfold, directory, "-LS"};
}

std::vector<std::string> summaryCommand(const std::string& logfold, const std::string& log) {
  return {logfold, log};
}

std::vector<std::string> ageCommand(const std::string& logfold, const std::string& log,
                                    bool preview) {
  if (preview)
    return {logfold, "--dry-run", log, archiveFor(log)};
  return {logfold, log, archiveFor(log)};
}

std::vector<std::string> mescopyCommand(const std::string& mescopy, char action, char selection,
                                        const std::string& titleFile, const std::string& log,
                                        const std::string& output, const std::string& dataFile) {
  // Starting from a std::string makes each + append a character; 'D' and 'N' give "-DN".
  std::vector<std::string> command{mescopy, std::string("-") + action + selection, titleFile, log,
                                   output};
  if (!dataFile.empty())
    command.push_back(dataFile);
  return command;
}

std::vector<std::string> markmoveCommand(const std::string& markmove, const std::string& threadList,
                                         const std::string& dataFile,
                                         const std::string& headerList) {
  return {markmove, "-M", threadList, dataFile, headerList, headerList};
}

bool refusedDryRun(int status, std::string_view errorText) {
  // Both signs are needed, as status 2 alone could report some other failure.
  return status == 2 && errorText.find("--dry-run") != std::string_view::npos;
}

}  // namespace mesview
