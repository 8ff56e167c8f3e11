// Building the mark table from the source list and its data.
#include "markmove/mark_table.h"

#include <algorithm>

namespace markmove {

namespace {

// The mark of a source-list line, or -1 when it has none.
int markOf(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '\n')
    return -1;
  return static_cast<unsigned char>(line[0]);
}

// A record names target line `targetIndex`: the target list needs one line more than that.
void noteTargetIndex(const SourceRecord& record, TableResult& result) {
  if (record.hasIndex && record.targetIndex >= result.targetLinesNeeded)
    result.targetLinesNeeded = record.targetIndex + 1;
}

}  // namespace

TableResult readMarkTable(const NextLine& sourceList, const NextByte& sourceData,
                          std::vector<MarkEntry>& table) {
  TableResult result;
  std::string line;
  if (!sourceList(line))
    return result;
  bool dataLeft = true;
  for (std::uint64_t lineNumber = 2; sourceList(line); ++lineNumber) {
    SourceRecord record;
    dataLeft = dataLeft && readRecord(sourceData, record);
    if (dataLeft)
      noteTargetIndex(record, result);
    int mark = markOf(line);
    if (mark < 0)
      continue;
    if (!dataLeft)
      return {TableStatus::NoRecord, lineNumber, result.targetLinesNeeded};
    if (!record.hasIndex)
      return {TableStatus::NoTargetIndex, lineNumber, result.targetLinesNeeded};
    table.push_back({record.targetIndex, static_cast<unsigned char>(mark)});
  }
  return result;
}

void sortMarkTable(std::vector<MarkEntry>& table) {
  std::stable_sort(table.begin(), table.end(), [](const MarkEntry& a, const MarkEntry& b) {
    return a.targetIndex < b.targetIndex;
  });
}

}  // namespace markmove
