// Fuzzes the readers of header lists, thread lists and data files: the input is split at its
// first zero byte into a Title File and a Data File. Both are read through the list reader
// from real files, which must give the lines that text mode gives, and every selection is
// built from them with both marks (a header list's also by its own scan of the file, which
// must give the same). Each table is then checked against the Data File's text as
// a MES File: the check reads only bytes inside it, and a table it passes uses no offset
// beyond it or inside a line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mescopy/header_list_scan.h"
#include "mescopy/list_fit.h"
#include "mescopy/list_reader.h"
#include "mescopy/selection.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace {

// The lines of a text as text mode reads them: CR LF as LF, up to a 0x1A byte.
std::vector<std::string> textModeLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size() && text[at] != '\x1A'; ++at) {
    char c = text[at];
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
      continue;
    line.push_back(c);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

// The lines the list reader gives for `text`, through a file and small blocks.
std::vector<std::string> readerLines(std::string_view text, const std::string& path,
                                     std::size_t capacity) {
  {
    platform::File out;
    out.open(path, platform::OpenMode::CreateTruncate);
    out.writeAll(text);
  }
  platform::File in;
  in.open(path, platform::OpenMode::Read);
  mescopy::ListReader reader(in, capacity);
  std::vector<std::string> lines;
  for (std::string line; reader.next(line);) lines.push_back(line);
  platform::removeFile(path);
  return lines;
}

mescopy::NextLine linesOf(const std::vector<std::string>& lines, std::size_t& next) {
  return [&lines, &next](std::string& line) {
    if (next >= lines.size())
      return false;
    line = lines[next++];
    return true;
  };
}

// The fit check over `mes`: never a byte outside it, and a table it passes is one whose used
// offsets each begin a line of it.
void checkFit(const std::vector<mescopy::SelectionEntry>& table, const mescopy::ListEnd& listEnd,
              std::string_view mes) {
  auto byteAt = [mes](std::uint64_t offset) {
    if (offset >= mes.size())
      __builtin_trap();
    return static_cast<int>(static_cast<unsigned char>(mes[offset]));
  };
  if (mescopy::checkListFits(table, listEnd, mes.size(), byteAt) != mescopy::Fit::fits)
    return;
  for (std::uint64_t offset : mescopy::offsetsInUse(table, listEnd)) {
    if (offset > mes.size() || (offset > 0 && offset < mes.size() && mes[offset - 1] != '\n'))
      __builtin_trap();
  }
}

// The header list's own scan over the file must give the table and list end of the
// selection over its text-mode lines.
void checkHeaderListScan(std::string_view titleText, const std::string& path, char mark,
                         std::size_t capacity, const std::vector<mescopy::SelectionEntry>& table,
                         const mescopy::ListEnd& listEnd) {
  {
    platform::File out;
    out.open(path, platform::OpenMode::CreateTruncate);
    out.writeAll(titleText);
  }
  platform::File in;
  in.open(path, platform::OpenMode::Read);
  mescopy::HeaderListScan scan = mescopy::scanHeaderList(in, mark, capacity);
  platform::removeFile(path);
  if (scan.failed || scan.table != table || scan.listEnd.known != listEnd.known ||
      scan.listEnd.offset != listEnd.offset)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string_view titleText = input.substr(0, split);
  std::string_view dataText =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  std::string path = "/tmp/fuzz_mescopy_lists." + std::to_string(::getpid());
  std::size_t capacity = 16 + size % 23;
  std::vector<std::string> title = readerLines(titleText, path, capacity);
  std::vector<std::string> dataLines = readerLines(dataText, path, capacity);
  if (title != textModeLines(titleText) || dataLines != textModeLines(dataText))
    __builtin_trap();
  for (auto selection : {mescopy::Selection::HeaderList, mescopy::Selection::ThreadList,
                         mescopy::Selection::ThreadWithReplies}) {
    for (char mark : {'C', 'D'}) {
      std::size_t titleAt = 0, dataAt = 0;
      mescopy::ListEnd listEnd;
      auto table = mescopy::buildSelection(selection, linesOf(title, titleAt),
                                           linesOf(dataLines, dataAt), mark, &listEnd);
      checkFit(table, listEnd, dataText);
      if (selection == mescopy::Selection::HeaderList)
        checkHeaderListScan(titleText, path, mark, capacity, table, listEnd);
      if (selection != mescopy::Selection::HeaderList) {
        for (std::size_t i = 1; i < table.size(); ++i)
          if (table[i - 1].start > table[i].start)
            __builtin_trap();  // thread-list selections are sorted by start offset
      }
    }
  }
  return 0;
}
