// Lists as the header-list library and the thread lister write them, for the mark transfer:
// a header list (mark at column 8), a thread list (mark at column 0) and its data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// "★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★"
inline const std::string kInstruction =
    "\x81\x9a\x95\x5c\x8e\xa6\x82\xb5\x82\xbd\x82\xa2\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57"
    "\x82\xf0\x8d\xb6\x83\x5f\x83\x75\x83\x8b\x83\x4e\x83\x8a\x83\x62\x83\x4e\x28\x96\x94\x82"
    "\xcd\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x88\xda\x93\xae\x2b\x50\x46\x33\x29\x82\xb5\x82\xc4"
    "\x82\xcb\x81\x9a";
inline const std::string kHeaderListFirstLine = "Ver 1.3 " + kInstruction + "\r\n";
inline const std::string kThreadListFirstLine = "  " + kInstruction + "\r\n";
inline const std::string kTee = "\x84\xa5";     // "├"
inline const std::string kCorner = "\x84\xa4";  // "└"

inline std::string padded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

// "%08lu －－…－": the closing line of a header list.
inline std::string closingLine(std::uint64_t offset) {
  std::string line = padded(offset, 8) + " ";
  for (int i = 0; i < 35; ++i) line += "\x81\x7c";
  return line + "\r\n";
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
