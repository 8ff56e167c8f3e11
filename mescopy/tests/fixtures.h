// Small message files and the lists made from them, byte for byte as the header-list library
// and the thread lister write them: a plain-layout log, its header list with the real byte
// offsets and the closing line, a thread list and its data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/list_formats.h"

namespace fixtures {

using testsupport::closingLine;
using testsupport::kBar;
using testsupport::kCorner;
using testsupport::kHeaderListFirstLine;
using testsupport::kTee;
using testsupport::kThreadListFirstLine;

inline std::string eightDigits(std::uint64_t value) {
  return testsupport::zeroPadded(value, 8);
}
inline std::string fiveDigits(std::uint64_t value) {
  return testsupport::zeroPadded(value, 5);
}

// One message of the plain layout: header, date line, body, terminator line.
inline std::string plainMessage(int number, const std::string& name, const std::string& subject,
                                const std::string& body) {
  std::string key = std::to_string(100 + number);
  std::string header = "00" + std::to_string(number % 10) + "/" + key + "   ABC0123" +
                       std::to_string(number % 10) + "  " + name +
                       std::string(16 - name.size(), ' ') + "  " + subject + "\r\n";
  std::string dateLine = " 0" + std::to_string(number % 10) + "    26/12/" +
                         std::to_string(10 + number % 10) + " 10:3" + std::to_string(number % 10) +
                         "\r\n";
  return header + dateLine + body + " \x08\r\n";
}

// The header-list line of a message at `offset` (the three-digit form without reply).
inline std::string headerListLine(std::uint64_t offset, char mark, int number,
                                  const std::string& name, const std::string& subject) {
  return eightDigits(offset) + std::string(1, mark) + fiveDigits(number) + "       " + name +
         std::string(16 - name.size(), ' ') + " " + subject + "\r\n";
}

// A log of messages with optional lines between them, and where each piece starts.
struct Log {
  std::string text;
  std::vector<std::string> messages;
  std::vector<std::uint64_t> offsets;  // of each message
  std::vector<std::string> names, subjects;
  std::uint64_t end = 0;  // where the last message ends
};

inline void addMessage(Log& log, const std::string& name, const std::string& subject,
                       const std::string& body) {
  int number = static_cast<int>(log.messages.size()) + 1;
  std::string message = plainMessage(number, name, subject, body);
  log.offsets.push_back(log.text.size());
  log.messages.push_back(message);
  log.names.push_back(name);
  log.subjects.push_back(subject);
  log.text += message;
  log.end = log.text.size();
}

// A line of the log between messages (a prompt, say): it belongs to no message.
inline void addSeparator(Log& log, const std::string& line) {
  log.text += line;
  log.messages.back() += line;  // a message runs to the next one's offset
  log.end = log.text.size();
}

// The header list of the log, each line with its mark (' ' for none), and the closing line.
inline std::string headerList(const Log& log, const std::string& marks,
                              bool withClosingLine = true) {
  std::string list = kHeaderListFirstLine;
  for (std::size_t i = 0; i < log.offsets.size(); ++i)
    list += headerListLine(log.offsets[i], i < marks.size() ? marks[i] : ' ',
                           static_cast<int>(i + 1), log.names[i], log.subjects[i]);
  if (withClosingLine)
    list += closingLine(log.end);
  return list;
}

// One line of a thread in thread order: which message (index into the log) at what level.
struct ThreadLine {
  std::size_t message;
  int level;
};

// The thread list and the data file of the log's messages in the given order, drawn with
// tree cells as the thread lister draws them (enough for the levels these fixtures use).
struct ThreadFiles {
  std::string list;
  std::string data;
};

inline std::string threeDigits(int value) {
  return testsupport::zeroPadded(static_cast<std::uint64_t>(value), 3);
}

inline ThreadFiles threadFiles(const Log& log, const std::vector<ThreadLine>& lines,
                               const std::string& marks) {
  ThreadFiles files{kThreadListFirstLine, "\r\n"};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ThreadLine& line = lines[k];
    std::size_t i = line.message;
    std::uint64_t end = i + 1 < log.offsets.size() ? log.offsets[i + 1] : log.end;
    std::string cells;
    for (int level = 0; level < line.level; ++level) cells += "  ";
    cells += k + 1 < lines.size() && lines[k + 1].level == line.level ? kTee : kCorner;
    char mark = k < marks.size() ? marks[k] : ' ';
    files.list += std::string(1, mark) + cells + fiveDigits(i + 1) + " " + log.subjects[i] + "\r\n";
    files.data += eightDigits(log.offsets[i]) + " " + eightDigits(end) + " " + fiveDigits(i) + " " +
                  threeDigits(line.level) + "\r\n";
  }
  return files;
}

// Four messages; a prompt line lies between the second and the third.
inline Log fourMessages() {
  Log log;
  log.text = "Welcome to the host\r\n";
  addMessage(log, "SUZUKI", "Hello", "first body line\r\nsecond body line\r\n");
  addMessage(log, "TANAKA", "Re: Hello", "a reply\r\n");
  addSeparator(log, "\x81\x84\r\n");  // "＞"
  addMessage(log, "SATO", "Weather", "rain today\r\n");
  addMessage(log, "ITO", "Re: Weather", "sun tomorrow\r\n");
  return log;
}

// Six messages for the reply trees; a prompt line lies between the second and the third.
inline Log sixMessages() {
  Log log = fourMessages();
  addMessage(log, "KATO", "News", "nothing new\r\n");
  addMessage(log, "ABE", "Re: News", "indeed\r\n");
  return log;
}

}  // namespace fixtures
