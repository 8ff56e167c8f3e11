// The command line of threadix: an optional switch, four file arguments, a thread number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace threadix {

inline constexpr std::string_view kUsageText = "threadix(v1.80) -Sort nothing ,max6550";

// The program's own version, the one its usage text shows.
inline constexpr std::string_view kVersion = "1.80";
// The answer to --help: the synopsis of the manual page, a line about each argument and
// switch letter, and an example; also shown when a long option is refused.
inline constexpr std::string_view kSynopsis =
    "usage: threadix [-SM] headerlist threadlist datafile workfolder [threadnumber]\n"
    "       threadix --help | --version\n"
    "  headerlist     the header list that tabulo wrote (MES00.LST)\n"
    "  threadlist     written: the messages drawn as reply trees, mark in column 0\n"
    "  datafile       written: byte range, list line and level of each message\n"
    "  workfolder     where the work files go, with its trailing \"/\" (./ or /tmp/)\n"
    "  threadnumber   list only this message and its replies (default: all threads)\n"
    "  -S             keep the header list's order and repeated numbers (no sort)\n"
    "  -M             with threadnumber: the whole thread, from its first message\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "example: threadix MES00.LST MES00.THR MES00.THD ./\n";

struct CommandLine {
  bool noSort = false;       // switch letter S: keep the header list's own order
  bool wholeThread = false;  // switch letter M: list the whole thread of the thread number
  std::string headerList;
  std::string threadList;
  std::string dataFile;
  std::string workFolder;          // put verbatim in front of the work file names
  std::uint32_t threadNumber = 0;  // 0: every thread
};

// The arguments after the program name; nothing when their count is wrong.
std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> args);
// How many arguments follow the switch (all of them when there is none).
std::size_t countArguments(std::span<const std::string_view> args);

}  // namespace threadix
