// Small byte fixtures of the three layouts the ager reads, and a helper that runs the program
// on a log in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ageoff/line.h"
#include "support/program_runner.h"

namespace ageoff_test {

inline const std::string kCrLf = "\r\n";
inline const std::string kTerminator = " \x08\r\n";
// "◆該当するメッセージはありません◆" and CR LF.
inline const std::string kNotice =
    "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd"
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x9f\r\n";
inline const std::string kUsageOut = "AGEOFF MES00.LOG MES00.ALL\r\n";
// "Error:ファイルがオープンできません" and CR LF.
inline const std::string kOpenErrorOut =
    "Error:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1\r\n";
// "Error:ファイルに書き込めません" (followed by a space and the path).
inline const std::string kWriteErrorPrefix =
    "Error:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
    "\x82\xf1 ";

// The H header line of message number (1-999) dated YY/MM/DD.
std::string hHeader(int number, const std::string& date);
// An H message: its header and one body line naming it.
std::string hMessage(int number, const std::string& date);

// M headers in their four forms, each with its CR LF.
std::string mDated(int number, const std::string& date);      // sender ABC01234, date at 40
std::string mForwarded(int number, const std::string& date);  // sender ABC>..., date at 40
std::string mShort(int number);                               // 27 bytes, no date
std::string mMonthDay(int number, const std::string& monthDay);
// An M message: the header and one body line.
std::string mMessage(const std::string& header, int number);

// A plain start line with a three-byte key (key + "/" ...).
std::string plainStart(const std::string& key);
// The date line with block number (two characters) and date.
std::string plainDateLine(const std::string& block, const std::string& date);
// A whole plain message: start line, date line (block "01"), the body lines, the terminator.
std::string plainMessage(const std::string& key, const std::string& date,
                         const std::string& body = "body\r\n");
// What the archive receives for such a message: the terminator turned into a blank line.
std::string plainArchived(const std::string& message);

// A message of logfold's compact layout, which the ager does not age: the number right-aligned
// in columns 0-4, the sender at 6-13, the date with its "/" at column 18, one body line.
std::string compactMessage(int number, const std::string& date);

// The message starts in the text of one file, as this test sees them, independently of the
// program: H and M headers, compact headers and plain start lines (a digit first), each with
// its line end and an end-of-file mark taken off, and how often each occurs.
std::map<std::string, std::size_t> messageStartsIn(const std::vector<std::string>& files);
// Every message start of the files before a run is in the files after it, as often at least:
// no message ended in neither the log nor the archive.
void expectNoMessageLost(const std::vector<std::string>& before,
                         const std::vector<std::string>& after, const std::string& where);

// The day number of a date in the ager's calendar, and back to its YY/MM/DD text.
std::int64_t dayNumberOf(int year, int month, int day);
std::string dateText(std::int64_t dayNumber);
// Today (local date) as a day number of that calendar.
std::int64_t todayNumber();

struct AgeResult {
  testsupport::RunResult run;
  bool logExists = false;
  std::string log;
  bool archiveExists = false;
  std::string archive;
};

// Writes MES00.LOG (and MES00.ALL when archive is given) into dir, runs the ager with
// MES00.LOG MES00.ALL and options in dir, and reads both files back. Every message start of
// the files before is afterwards in the log or the archive (expectNoMessageLost).
AgeResult runAger(const testsupport::TempDir& dir, const std::string& log,
                  const std::vector<std::string>& options, const std::string* archive = nullptr);

// How often part occurs in text (overlapping occurrences counted).
std::size_t occurrences(const std::string& text, const std::string& part);

// The names in directory that end in ".work~": work files of the rewrite left behind.
std::vector<std::string> workFilesIn(const std::string& directory);

// The test name of a table row: its description with every character other than a letter or
// digit turned into "_".
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep)
      c = '_';
  }
  return name;
}

struct ReadLine {
  std::string bytes;
  bool endFlag = false;
  bool operator==(const ReadLine&) const = default;
};

// The lines of content as the reader must deliver them, found one byte at a time: up to and
// including an LF, at most 2049 bytes; after the last complete line one more read yields an
// empty line and raises the end flag; a partial last line raises it itself.
inline std::vector<ReadLine> expectedLines(const std::string& content) {
  std::vector<ReadLine> lines;
  std::size_t at = 0;
  for (;;) {
    std::string line;
    while (at < content.size() && line.size() < ageoff::kLinePieceBytes) {
      line += content[at++];
      if (line.back() == '\n')
        break;
    }
    bool complete =
        !line.empty() && (line.back() == '\n' || line.size() == ageoff::kLinePieceBytes);
    lines.push_back({line, !complete});
    if (!complete)
      return lines;
  }
}

}  // namespace ageoff_test
