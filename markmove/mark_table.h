// The mark table: for each marked line of the source list, its mark byte and the index of
// the target-list line that shows the same message, sorted by that index.
#pragma once

#include <cstdint>
#include <vector>

#include "markmove/source_reader.h"

namespace markmove {

struct MarkEntry {
  std::uint64_t targetIndex = 0;
  unsigned char mark = ' ';
};

enum class TableStatus { Complete, NoRecord, NoTargetIndex };

struct TableResult {
  TableStatus status = TableStatus::Complete;
  std::uint64_t sourceLine = 0;  // the marked line (counted from 1) that has no index
  // The lines after its first that the target list must have for the source data to fit it:
  // one more than the greatest target index of any record read, marked or not (0: none).
  std::uint64_t targetLinesNeeded = 0;
};

// A line is marked by any first byte but a space; an empty line carries no mark. Every line
// after the first consumes one record of the source data, marked or not, so that the two
// files stay in step. Records are only needed for marked lines; the index of every record
// counts towards targetLinesNeeded.
TableResult readMarkTable(const NextLine& sourceList, const NextByte& sourceData,
                          std::vector<MarkEntry>& table);

// Ascending target index; entries of one index keep the order of the source list.
void sortMarkTable(std::vector<MarkEntry>& table);

}  // namespace markmove
