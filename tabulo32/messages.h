// The fixed texts of the library and the one way they reach the console.
//
// Every message goes out in one write to the standard error stream of the calling process,
// never through a stdio buffer of the host. Each failure is followed by one line in plain
// words, named after the library, that says which file (or option) and why.
#pragma once

#include <string>
#include <string_view>

#include "platform/safe_rewrite.h"

namespace tabulo32 {

enum class Message {
  notAnOption,     // an argument that does not begin with "-"
  unknownOption,   // an option letter outside the table
  cannotOpenFile,  // a file that cannot be opened or created
};

// Writes CR, ESC "T" BEL, the message's text, ": ", the argument and CR (no LF).
void reportMessage(Message message, std::string_view argument);

// Writes why a file was refused or could not be written, named after the library and ended
// with a line end: "tabulo32: <path>: <reason>". It follows the framed message where a refusal
// has one (an output that cannot be created), and stands alone for a failed write, which is
// no failure to open.
void reportFileFailure(platform::GuardError error, const std::string& path, int systemError);

// Writes the message for a type letter outside the table: its text, the letter as it was
// given (a zero byte too) and CR, without the prefix.
void reportBadType(unsigned char typeLetter);

// The line in plain words that follows every failure's message, ended with a line end:
// "tabulo32: <subject>: <reason>", the subject being the file (or the option) concerned.
void reportPlainFailure(std::string_view subject, std::string_view reason);
// The same with the system's reason for systemError ("No such file or directory").
void reportSystemFailure(std::string_view path, int systemError);

}  // namespace tabulo32
