// Long options ("--" and a word) belong to this build alone: no command line of the tools has
// an argument beginning with "--". So such an argument is never taken for a file or a count:
// --help and --version are answered, anything else is refused, before any file is opened.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramDescription {
  std::string_view name;      // "logfold"
  std::string_view version;   // "0.40"
  std::string_view synopsis;  // a few lines, each ending in "\n"
};

inline constexpr int kLongOptionAnswered = 0;
inline constexpr int kLongOptionRefused = 2;
inline constexpr int kLongOptionUnwritten = 1;  // the answer could not be written
inline constexpr int kNoLongOption = -1;

// When any argument begins with "--": "--help" writes the synopsis on standard output and
// gives kLongOptionAnswered, "--version" the name and version; any other is refused with the
// synopsis on standard error (kLongOptionRefused). kNoLongOption when no argument begins with
// "--". kLongOptionUnwritten when the answer could not be written. Lines end in CR LF, as
// every console message of the suite.
int answerLongOptions(std::span<const std::string_view> arguments,
                      const ProgramDescription& program);

// The first steps of a program's main, in this order: ensureStandardDescriptors(),
// speakToTerminal(), then answerLongOptions over the arguments after the program's name.
// kNoLongOption when the program goes on; else the status it ends with.
int startProgram(int argc, char** argv, const ProgramDescription& program);

// Removes every argument equal to option (a long option the program itself handles, such as
// "--dry-run") and tells whether there was one. Call it before answerLongOptions.
bool takeLongOption(std::vector<std::string_view>& arguments, std::string_view option);

}  // namespace platform
