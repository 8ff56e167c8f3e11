// Fuzzes the readers of header lists, thread lists and data files: the input is split at its
// first zero byte into a Title File and a Data File, read as text mode reads them, and every
// selection is built from them with both marks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mescopy/list_reader.h"
#include "mescopy/selection.h"

namespace {

// Lines of a text held in memory, CR LF read as LF and the text ending at a 0x1A byte.
mescopy::NextLine linesOf(std::string_view text, std::size_t& at) {
  return [text, &at](std::string& line) {
    line.clear();
    while (at < text.size() && text[at] != '\x1A') {
      char c = text[at++];
      if (c == '\r' && at < text.size() && text[at] == '\n')
        continue;
      line.push_back(c);
      if (c == '\n')
        break;
    }
    return !line.empty();
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string_view title = input.substr(0, split);
  std::string_view dataFile =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  for (auto selection : {mescopy::Selection::HeaderList, mescopy::Selection::ThreadList,
                         mescopy::Selection::ThreadWithReplies}) {
    for (char mark : {'C', 'D'}) {
      std::size_t titleAt = 0, dataAt = 0;
      auto table = mescopy::buildSelection(selection, linesOf(title, titleAt),
                                           linesOf(dataFile, dataAt), mark);
      if (selection != mescopy::Selection::HeaderList) {
        for (std::size_t i = 1; i < table.size(); ++i)
          if (table[i - 1].start > table[i].start)
            __builtin_trap();  // thread-list selections are sorted by start offset
      }
    }
  }
  return 0;
}
