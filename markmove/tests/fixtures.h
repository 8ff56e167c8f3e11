// Lists as the header-list library and the thread lister write them, for the mark transfer:
// a header list (mark at column 8), a thread list (mark at column 0) and its data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/list_formats.h"

namespace fixtures {

using testsupport::closingLine;
using testsupport::kCorner;
using testsupport::kHeaderListFirstLine;
using testsupport::kTee;
using testsupport::kThreadListFirstLine;

inline std::string padded(std::uint64_t value, std::size_t width) {
  return testsupport::zeroPadded(value, width);
}

// A header-list line of the three-digit form without reply.
inline std::string headerLine(std::uint64_t offset, char mark, int number, const std::string& name,
                              const std::string& subject) {
  return padded(offset, 8) + std::string(1, mark) + padded(number, 5) + "       " + name +
         std::string(16 - name.size(), ' ') + " " + subject + "\r\n";
}

struct Message {
  std::uint64_t offset;
  std::string name, subject;
};

// Five messages of a log, at the offsets a header list would give them.
inline const std::vector<Message> kMessages = {{21, "SUZUKI", "Hello"},
                                               {120, "TANAKA", "Re: Hello"},
                                               {205, "SATO", "Weather"},
                                               {296, "ITO", "Re: Weather"},
                                               {384, "KATO", "Re: Hello"}};
inline constexpr std::uint64_t kLogEnd = 470;

// The header list with the given marks (one per message; ' ' for none) and its closing line.
inline std::string headerList(const std::string& marks) {
  std::string list = kHeaderListFirstLine;
  for (std::size_t i = 0; i < kMessages.size(); ++i)
    list += headerLine(kMessages[i].offset, marks[i], static_cast<int>(i + 1), kMessages[i].name,
                       kMessages[i].subject);
  return list + closingLine(kLogEnd);
}

// Thread order: 1, 2 (reply to 1), 5 (reply to 1), 3, 4 (reply to 3).
struct ThreadLine {
  std::size_t message;
  int level;
};
inline const std::vector<ThreadLine> kThreads = {{0, 0}, {1, 1}, {4, 1}, {2, 0}, {3, 1}};

// The thread list, marked as given (one mark per thread line), and its data file, whose third
// field is the target index: the message's line in the header list after its first line.
inline std::string threadList(const std::string& marks) {
  std::string list = kThreadListFirstLine;
  for (std::size_t k = 0; k < kThreads.size(); ++k) {
    const ThreadLine& line = kThreads[k];
    std::string cells;
    for (int level = 0; level < line.level; ++level) cells += "  ";
    cells += k + 1 < kThreads.size() && kThreads[k + 1].level == line.level ? kTee : kCorner;
    list += std::string(1, marks[k]) + cells + padded(line.message + 1, 5) + " " +
            kMessages[line.message].subject + "\r\n";
  }
  return list;
}

inline std::string dataFile() {
  std::string data = "\r\n";
  for (const ThreadLine& line : kThreads) {
    std::size_t i = line.message;
    std::uint64_t end = i + 1 < kMessages.size() ? kMessages[i + 1].offset : kLogEnd;
    data += padded(kMessages[i].offset, 8) + " " + padded(end, 8) + " " + padded(i, 5) + " " +
            padded(static_cast<std::uint64_t>(line.level), 3) + "\r\n";
  }
  return data;
}

}  // namespace fixtures
