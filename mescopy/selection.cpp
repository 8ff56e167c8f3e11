// Building the selection table from the marks of a list.
#include "mescopy/selection.h"

#include <algorithm>
#include <utility>

#include "mescopy/list_reader.h"

namespace mescopy {

namespace {

void sortByStart(std::vector<SelectionEntry>& table) {
  std::stable_sort(
      table.begin(), table.end(),
      [](const SelectionEntry& a, const SelectionEntry& b) { return a.start < b.start; });
}

// Both files of a thread list begin with a line that describes no message.
void dropFirstLines(const NextLineView& title, const NextLineView& data, std::string_view& line) {
  title(line);
  data(line);
}

// Lines given as strings, handed on as views of a string the adapter keeps.
NextLineView viewsOf(const NextLine& lines, std::string& storage) {
  return [&lines, &storage](std::string_view& line) {
    bool got = lines(storage);
    line = storage;
    return got;
  };
}

int markByte(char mark) {
  return static_cast<unsigned char>(mark);
}

// A header list's lines carry rising offsets, its closing line the last of them: the last
// line with an offset tells where the file ended.
void noteHeaderListLine(const TitleLine& parsed, ListEnd* listEnd) {
  if (listEnd != nullptr && parsed.hasOffset)
    *listEnd = {true, parsed.offset};
}

// A data file's last message ends where the file ended: its greatest end offset.
void noteDataRecord(const DataRecord& record, ListEnd* listEnd) {
  if (listEnd != nullptr && (!listEnd->known || record.end > listEnd->offset))
    *listEnd = {true, record.end};
}

std::vector<SelectionEntry> headerListSelection(const NextLineView& title, char mark,
                                                ListEnd* listEnd) {
  HeaderListEntries entries;
  entries.mark = markByte(mark);
  std::string_view line;
  while (title(line)) {
    TitleLine parsed = parseTitleLine(line);
    noteHeaderListLine(parsed, listEnd);
    entries.take(parsed.mark, [&parsed] { return parsed.offset; });
  }
  return std::move(entries.table);
}

std::vector<SelectionEntry> threadListSelection(const NextLineView& title, const NextLineView& data,
                                                char mark, ListEnd* listEnd) {
  std::vector<SelectionEntry> table;
  std::string_view titleLine, dataLine;
  dropFirstLines(title, data, titleLine);
  // Title lines beyond the data file's last line have no range and select nothing.
  while (title(titleLine) && data(dataLine)) {
    DataRecord record = parseDataLine(dataLine);
    noteDataRecord(record, listEnd);
    if (threadListMark(titleLine) == markByte(mark))
      table.push_back({record.start, record.end});
  }
  sortByStart(table);
  return table;
}

std::vector<SelectionEntry> subtreeSelection(const NextLineView& title, const NextLineView& data,
                                             char mark, ListEnd* listEnd) {
  std::vector<SelectionEntry> table;
  std::string_view titleLine, dataLine;
  dropFirstLines(title, data, titleLine);
  // The level a line needs to belong to the running subtree; 0 while no subtree runs.
  std::uint64_t levelLimit = 0;
  while (title(titleLine) && data(dataLine)) {
    DataRecord record = parseDataLine(dataLine);
    noteDataRecord(record, listEnd);
    if (levelLimit != 0 && record.level >= levelLimit) {
      table.push_back({record.start, record.end});
    } else if (threadListMark(titleLine) == markByte(mark)) {
      table.push_back({record.start, record.end});
      levelLimit = record.level + 1;
    } else {
      levelLimit = 0;
    }
  }
  sortByStart(table);
  return table;
}

}  // namespace

std::vector<SelectionEntry> buildSelection(Selection selection, const NextLine& title,
                                           const NextLine& data, char mark, ListEnd* listEnd) {
  std::string titleStorage, dataStorage;
  return buildSelectionFromViews(selection, viewsOf(title, titleStorage),
                                 viewsOf(data, dataStorage), mark, listEnd);
}

std::vector<SelectionEntry> buildSelectionFromViews(Selection selection, const NextLineView& title,
                                                    const NextLineView& data, char mark,
                                                    ListEnd* listEnd) {
  switch (selection) {
    case Selection::HeaderList:
      return headerListSelection(title, mark, listEnd);
    case Selection::ThreadList:
      return threadListSelection(title, data, mark, listEnd);
    case Selection::ThreadWithReplies:
      return subtreeSelection(title, data, mark, listEnd);
  }
  return {};
}

}  // namespace mescopy
