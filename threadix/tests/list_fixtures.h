// Header lists built by hand for the threadix tests, in the formats the header-list library
// writes (eight-digit offsets, the "Ver 1.3" first line, the closing line of 35 full-width
// dashes) and in the two bare layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace threadix_test {

// Shift-JIS bytes of the tree cells and the thread list's first line.
inline const std::string kBranch = "\x84\xa5";      // ├
inline const std::string kLastBranch = "\x84\xa4";  // └
inline const std::string kThrough = "\x84\xa0";     // │
inline const std::string kBlank = "  ";
// "  ★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★" and CR LF
extern const std::string kInstructionLine;

// One message of a generated type-m list.
struct Message {
  std::uint32_t number = 0;
  std::uint32_t reply = 0;  // 0: no reply number
  std::string name = "user";
  std::string text = "text";
  char mark = ' ';
};

// A type-m list line: "%08lu%s%05u %05u %s %s" (or five spaces without a reply), the name
// padded to 16 bytes.
std::string plainListLine(std::uint64_t offset, const Message& message);
// A type-h list line: "%08lu %s %03u %s %s %s" (or five spaces without a reference).
std::string hLayoutListLine(std::uint64_t offset, const std::string& number3,
                            std::uint32_t reference, const std::string& monthDayTime,
                            const std::string& identifier, const std::string& text);
// "Ver 1.3 ★...★" with CR LF.
std::string listFirstLine();
// The closing line: the end offset and 35 full-width dashes.
std::string listClosingLine(std::uint64_t offset);

// A whole type-m list: first line, one line per message (offsets 100 apart from 0), closing.
std::string plainList(const std::vector<Message>& messages);
// Offset of message k (from 0) in such a list's message file, as eight digits.
std::string messageOffset(std::size_t k);

// A thread-list line of a type-m list at `level`: cells as given, number, the text that
// starts with the name column, cut before column 90 - 2 * level (ASCII texts only).
std::string plainThreadLine(const std::string& cells, const Message& message, unsigned level);
// The data-file line of message k of a plainList at `level`; its line index is k.
std::string plainDataLine(std::size_t k, unsigned level);

struct ThreadixRun {
  testsupport::RunResult result;
  std::string threadList;
  std::string dataFile;
  bool threadListExists = false;
  bool dataFileExists = false;
};

// Runs threadix on `list` in a fresh directory: args before the files (a switch) and after
// them (a thread number).
ThreadixRun runThreadix(const std::string& list, const std::vector<std::string>& before = {},
                        const std::vector<std::string>& after = {});

// Splits a file into its CR LF lines (without the line ends).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace threadix_test
