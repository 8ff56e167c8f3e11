// A check for the end of every whole-program test of an aging run: no message of the log may end
// up in neither the log nor the archive. It counts the message starts (the header lines of the
// log's layout) in the log before and after the run and in the text the run appended to the
// archive: whatever left the log must have arrived there, and the archive keeps its old text. A run
// that did its work holds each message once; a failed run may leave moved messages in both files,
// never in neither.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logfold/line_recognition.h"

namespace messagestarts {

// The line starts of text: after each CR LF, CR or LF (an LF CR is two line ends).
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    visit(text.substr(start));
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      return;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

// The layout of the first line of text that is the first header of a layout; -1 when none is.
inline int layoutOf(std::string_view text) {
  int layout = -1;
  forEachLine(text, [&layout](std::string_view line) {
    std::int32_t number = 0;
    if (layout < 0)
      layout = headerLayout(line, number);
  });
  return layout;
}

// The number of header lines of the layout in text.
inline std::size_t countMessageStarts(std::string_view text, int layout) {
  std::size_t count = 0;
  if (layout < 0)
    return count;
  forEachLine(text, [&count, layout](std::string_view line) {
    std::int32_t number = 0;
    if (isHeader(line, layout, number) >= 0)
      ++count;
  });
  return count;
}

// What a run may have done with the messages.
enum class Outcome {
  Completed,  // every message once: in the log, or moved to the archive
  Any,        // a failed run: in the log, the archive, or both
};

struct Files {
  std::string log;
  std::string archive;
};

// The text a run appended to an archive: what follows the part the archive kept. The new text
// may take the place of an end-of-file mark among the old archive's last three bytes, and may
// follow old text without a line end; anything else changed is a loss.
inline bool appendedText(std::string_view before, std::string_view after, std::string_view& text) {
  std::size_t common = 0;
  while (common < before.size() && common < after.size() && before[common] == after[common])
    ++common;
  text = after.substr(common);
  return common + 3 >= before.size();
}

// Passes when every message start of before.log is in after.log or in the text appended to the
// archive, and the archive kept its old text. The layout is that of before.log.
inline ::testing::AssertionResult noMessageLost(const Files& before, const Files& after,
                                                Outcome outcome = Outcome::Completed) {
  const int layout = layoutOf(before.log);
  std::string_view appended;
  const bool archiveKept = appendedText(before.archive, after.archive, appended);
  const std::size_t inBefore = countMessageStarts(before.log, layout);
  const std::size_t stayed = countMessageStarts(after.log, layout);
  const std::size_t moved = countMessageStarts(appended, layout);
  const bool kept =
      outcome == Outcome::Completed ? stayed + moved == inBefore : stayed + moved >= inBefore;
  if (kept && archiveKept)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "message starts: " << inBefore << " in the log before the run; " << stayed
         << " in the log and " << moved << " appended to the archive after it"
         << (archiveKept ? "" : "; the archive lost some of its old text");
}

}  // namespace messagestarts
