// Sorting the header table by message number, dropping repeated numbers.
//
// The table is sorted through windows: the in-memory slots with the first 512 spilled slots
// behind them, then windows of 512 spilled slots that overlap by 128, swept until a sweep
// changes nothing. Within a window the exchange pass decides which record of a repeated number
// stays; a table without repeated numbers has only one possible result, which an ordinary sort
// of each window reaches much faster, and with repeated numbers the outcome of each pass is
// worked out without its quadratic swaps (exchange_outcome.h).
#pragma once

#include <span>

#include "threadix/header_table.h"

namespace threadix {

struct PassResult {
  bool changed = false;  // a record was dropped or two records were swapped
  bool moved = false;    // a record was moved into an empty slot
};

// One exchange pass over the slots of `range`: afterwards the range is in ascending order of
// number, each number once, the records first and the empty slots after them.
PassResult exchangePass(std::span<HeaderRecord> range);

// The same pass, reaching the same slots and result, without looking again at the slots of
// the range's leading ascending run (used for tables with repeated numbers).
PassResult skippingExchangePass(std::span<HeaderRecord> range);

enum class SortMethod {
  Fast,       // window sorts when no number repeats, foreseen exchange passes otherwise
  Reference,  // exchange passes always
};

// Sorts the table in memory and in the spill file; false when the spill file failed.
bool sortHeaderTable(HeaderTable& table, SortMethod method = SortMethod::Fast);

}  // namespace threadix
