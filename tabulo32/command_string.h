// The command string of TABULO: its words and its options.
//
// The text "CmdName " and the command string are split at runs of spaces (a tab is no
// separator); the first word is the program-name placeholder, the rest are options, each
// one word: -I path, -O path, -T c[n], -S n, -E n, -C n, -P n, -F n, -U n, -M. Any length and
// any number of words are taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulo32/call_settings.h"

namespace tabulo32 {

// The words of "CmdName " + command, as views into joined (which must outlive them).
std::vector<std::string_view> splitCommand(std::string_view joined);

// -O: takes the output for this call without touching it. The output must be a regular file
// that is not the input of any -I of options (or be missing, in a directory that exists); it
// is locked until the call ends. False (after the message) when it is refused.
bool guardOutput(std::string_view path, CallSettings& settings, CallFiles& files,
                 std::span<const std::string_view> options);

// Applies the options in order; the first failing one ends the parsing. Returns 0, 1 (the
// output cannot be created), 2 (an option letter outside the table) or 3 (an argument that
// does not begin with "-"), after writing the option's message.
int parseOptions(std::span<const std::string_view> options, LibraryState& state, CallFiles& files);

}  // namespace tabulo32
