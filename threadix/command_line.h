// The command line of threadix: an optional switch, four file arguments, a thread number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace threadix {

inline constexpr std::string_view kUsageText = "threadix(v1.80) -Sort nothing ,max6550";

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

}  // namespace threadix
