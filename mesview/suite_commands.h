// The command lines mesview gives the suite's programs, and how it reads what they print.
// Every path is passed as one argument of its own; none ever goes through a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mesview {

// The names of a directory listing (logfold DIR -L...): one a line, CR LF or LF ended.
std::vector<std::string> listingNames(std::string_view output);

// Whether a file name is one the area list shows as a log: its extension is LOG or ALL (an
// archive has the log format too), ASCII case ignored.
bool isLogName(std::string_view name);

// The summary line without its line end.
std::string summaryLine(std::string_view output);

// The archive of a log for ageing: its name with the extension replaced by ".ALL".
std::string archiveFor(const std::string& logPath);

std::vector<std::string> listDirectoriesCommand(const std::string& logfold,
                                                const std::string& directory);
std::vector<std::string> listFilesCommand(const std::string& logfold, const std::string& directory);
std::vector<std::string> summaryCommand(const std::string& logfold, const std::string& log);
// logfold LOG ARCHIVE, with --dry-run first when preview is set.
std::vector<std::string> ageCommand(const std::string& logfold, const std::string& log,
                                    bool preview);

// mescopy -<action><selection> TitleFile MESFile NewMESFile [DataFile].
std::vector<std::string> mescopyCommand(const std::string& mescopy, char action, char selection,
                                        const std::string& titleFile, const std::string& log,
                                        const std::string& output, const std::string& dataFile);
// markmove -M ThreadList DataFile HeaderList HeaderList: the marks into the header list.
std::vector<std::string> markmoveCommand(const std::string& markmove, const std::string& threadList,
                                         const std::string& dataFile,
                                         const std::string& headerList);

// Whether a run that was given --dry-run refused it as an unknown option (status 2 and the
// option named on standard error): the program has no preview.
bool refusedDryRun(int status, std::string_view errorText);

}  // namespace mesview
