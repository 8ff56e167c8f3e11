// mesview --print: one message, converted for the terminal's character set, on standard
// output.
#pragma once

#include <string>
#include <vector>

namespace mesview {

enum class ListFileKind { HeaderList, ThreadList, Log };

// What a file is, from its first line: a header list ("Ver " and the instruction), a thread
// list (two spaces and the instruction), else a log.
ListFileKind kindOfFile(const std::string& firstBytes);

// The log a list belongs to when none is named: the one recorded for a list of the cache,
// else the list's name with its extension replaced by ".LOG" (or ".log"); empty when none
// exists.
std::string logForList(const std::string& listPath);
// The data file of a thread list: the cache's, else the list's name with ".THD" or ".DAT".
std::string dataFileForList(const std::string& listPath);

// Parses a decimal number (leading zeros are no octal); false when text is not one.
bool parseDecimal(const std::string& text, std::uint64_t& value);

// Runs --print with its operands (FILE NUMBER [LOG [DATA]]); the exit status.
int printMessage(const std::vector<std::string>& operands);

}  // namespace mesview
