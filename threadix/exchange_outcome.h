// The outcome of an exchange pass over a range with repeated numbers, reached without making
// its steps one by one.
//
// An exchange pass ends with its range sorted, each number once; what it decides is which
// record of a repeated number stays. Its steps make about n * n / 4 swaps on a shuffled range,
// which is slow for the 4607 slots of the first sort region. Between two moves into an empty
// slot, the steps have a closed form: after k steps that found their slot filled, a slot i
// behind them holds
//   - nothing, when it was empty, or when its number already occurs before it (counted from
//     the first of those steps) among the k smallest numbers found there;
//   - else the larger of its own record and the first record of the k-th smallest number that
//     occurs before it.
// A step that finds its slot empty moves the last record of the range into it. So the outcome
// is found by going from one such move to the next: the slots are worked out for the step of
// the move, the move is made, and the closed form starts again from there.
#pragma once

#include <span>

#include "threadix/header_table.h"

namespace threadix {

// Leaves the records of `range` as an exchange pass over it leaves them: the records that
// stay, in ascending order of number, then empty slots (number 0; their other fields are of
// no meaning). Returns whether the pass drops, swaps or moves a record.
bool foreseenExchangePass(std::span<HeaderRecord> range);

}  // namespace threadix
