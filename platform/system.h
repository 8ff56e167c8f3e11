// What the tools ask of the running system: today's date, the program's own path, and the
// standard streams.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct CalendarDate {
  int year = 0;   // with its century, e.g. 2026
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

// The local date from the system clock.
CalendarDate today();

// The real path of the running program (symbolic links resolved); empty when unknown.
std::string ownExecutablePath();

// The value of an environment variable; empty when it is not set.
std::string environmentValue(const char* name);

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later can take one of their numbers and receive its messages. Every program
// calls it first.
void ensureStandardDescriptors();

// Converts, from now on, what the program writes on standard output and on standard error to
// the locale's character set where that stream is a terminal (platform/terminal_text.h says
// how). Every program's main calls it once, right after ensureStandardDescriptors(); a
// library never does.
void speakToTerminal();

// Writes to standard output or standard error, unbuffered; false when the write failed.
bool writeStandardOutput(std::string_view bytes);
bool writeStandardError(std::string_view bytes);
// Writes a file name to standard error as the system gave it: a terminal gets it unconverted
// (names are in the locale's character set), so it reads as the user typed it.
bool writeNameToStandardError(std::string_view name);

}  // namespace platform
