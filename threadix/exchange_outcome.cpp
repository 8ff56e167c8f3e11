// The exchange pass worked out from one move into an empty slot to the next.
//
// Numbers are replaced by their rank among the distinct numbers of the range, and each slot
// holds the index of the record it holds in a copy of the range. One round starts at a step
// whose slot holds a record and goes on to the next step that will find its slot empty: the
// first slot that is empty or repeats a number already found from the round's start (such a
// slot is empty by the time the steps reach it). The steps of the round take the smallest
// numbers left, each with the first of its records; the slots behind the round are then
// rewritten by the closed form, and the record in the last filled slot moves into the empty
// one. The rounds cost a scan of the slots behind them each: when nearly every slot left would
// start a round, the steps are made one by one from there on, by the exchange pass itself.
#include "threadix/exchange_outcome.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "threadix/header_sort.h"

namespace threadix {

namespace {

constexpr std::int32_t kHole = -1;
// A round costs about two visits of each slot behind it, a step about one of each slot behind
// it, with swaps (measured): the steps are made one by one when rounds are expected for more
// than one in four of the slots left.
constexpr std::size_t kStepByStepRounds = 1;
constexpr std::size_t kStepByStepSlots = 4;

// A set of ranks, with the largest member below a given rank.
class RankSet {
 public:
  explicit RankSet(std::size_t ranks) : words_((ranks + 63) / 64, 0) {}
  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  void insert(std::int32_t rank) { words_[word(rank)] |= bit(rank); }
  bool contains(std::int32_t rank) const { return (words_[word(rank)] & bit(rank)) != 0; }
  // The largest member below `rank`; kHole when there is none.
  std::int32_t below(std::int32_t rank) const {
    std::size_t w = word(rank);
    std::uint64_t lower = words_[w] & (bit(rank) - 1);
    while (lower == 0) {
      if (w == 0)
        return kHole;
      lower = words_[--w];
    }
    return static_cast<std::int32_t>(w * 64 + 63 -
                                     static_cast<std::size_t>(std::countl_zero(lower)));
  }

 private:
  static std::size_t word(std::int32_t rank) { return static_cast<std::size_t>(rank) / 64; }
  static std::uint64_t bit(std::int32_t rank) {
    return std::uint64_t{1} << (static_cast<unsigned>(rank) % 64);
  }
  std::vector<std::uint64_t> words_;
};

struct PassState {
  std::vector<HeaderRecord> original;    // the range as the pass found it
  std::vector<std::int32_t> record;      // per slot: the original record it holds, or kHole
  std::vector<std::int32_t> rank;        // per slot: the rank of that record's number
  std::size_t ranks = 0;                 // distinct numbers in the range
  bool repeated = false;                 // some number occurs twice
  std::vector<std::int32_t> survivor;    // per rank: the record that stays, or kHole
  std::vector<std::int32_t> firstCopy;   // per rank: its first record from the round's start
  std::vector<std::uint32_t> roundSeen;  // per rank: the last round that found it
  std::uint32_t round = 0;
  std::int32_t nextRank = 0;  // the smallest rank not taken by a step yet
  std::size_t last = 0;       // no record lies behind this slot
};

// Ranks the numbers of the range; records in the order of their numbers, each repeated number
// in slot order.
PassState rankedState(std::span<const HeaderRecord> range) {
  PassState state;
  std::size_t n = range.size();
  state.original.assign(range.begin(), range.end());
  state.record.assign(n, kHole);
  state.rank.assign(n, kHole);
  std::vector<std::int32_t> bySlot;
  for (std::size_t i = 0; i < n; ++i) {
    if (!isEmpty(range[i]))
      bySlot.push_back(static_cast<std::int32_t>(i));
  }
  std::stable_sort(bySlot.begin(), bySlot.end(), [&range](std::int32_t a, std::int32_t b) {
    return range[static_cast<std::size_t>(a)].number < range[static_cast<std::size_t>(b)].number;
  });
  std::int32_t rank = -1;
  std::uint32_t previous = 0;
  for (std::int32_t slot : bySlot) {
    std::uint32_t number = range[static_cast<std::size_t>(slot)].number;
    if (rank < 0 || number != previous)
      ++rank;
    else
      state.repeated = true;
    previous = number;
    state.record[static_cast<std::size_t>(slot)] = slot;
    state.rank[static_cast<std::size_t>(slot)] = rank;
  }
  state.ranks = static_cast<std::size_t>(rank + 1);
  state.survivor.assign(state.ranks, kHole);
  state.firstCopy.assign(state.ranks, kHole);
  state.roundSeen.assign(state.ranks, 0);
  state.last = n == 0 ? 0 : n - 1;
  return state;
}

bool isOrderedAndCompact(const PassState& state) {
  std::size_t n = state.record.size();
  std::size_t used = 0;
  while (used < n && state.record[used] != kHole) ++used;
  for (std::size_t i = used; i < n; ++i) {
    if (state.record[i] != kHole)
      return false;
  }
  for (std::size_t i = 0; i < used; ++i) {
    if (state.rank[i] != static_cast<std::int32_t>(i))
      return false;
  }
  return true;
}

// The step at slot p found it empty: the last record of the range moves into it. False when
// no record lies behind it (the pass ends).
bool fillFromEnd(PassState& state, std::size_t p) {
  while (state.last > p && state.record[state.last] == kHole) --state.last;
  if (state.last <= p)
    return false;
  state.record[p] = state.record[state.last];
  state.rank[p] = state.rank[state.last];
  state.record[state.last] = kHole;
  return true;
}

struct Round {
  std::size_t end = 0;            // the first slot after the start that is empty or a repeat
  std::size_t emptyOrRepeat = 0;  // such slots from the start on: about the rounds to come
};

// Notes the first record of each number from slot `start` on, and finds where the round ends
// (the end of the range when no slot is empty or a repeat).
Round startRound(PassState& state, std::size_t start) {
  ++state.round;
  std::size_t n = state.record.size();
  Round round{n, 0};
  for (std::size_t j = start; j < n; ++j) {
    bool empty = state.record[j] == kHole;
    std::size_t r = empty ? 0 : static_cast<std::size_t>(state.rank[j]);
    if (empty || state.roundSeen[r] == state.round) {
      round.end = std::min(round.end, j);
      ++round.emptyOrRepeat;
      continue;
    }
    state.roundSeen[r] = state.round;
    state.firstCopy[r] = state.record[j];
  }
  return round;
}

// The next `count` steps take the smallest numbers left, each with its first record.
void takeSmallest(PassState& state, std::size_t count) {
  for (; count > 0 && static_cast<std::size_t>(state.nextRank) < state.ranks; ++state.nextRank) {
    std::size_t r = static_cast<std::size_t>(state.nextRank);
    if (state.roundSeen[r] != state.round)
      continue;  // dropped before its turn
    state.survivor[r] = state.firstCopy[r];
    --count;
  }
}

// The slots from `roundEnd` on as the `roundEnd - start` steps of the round leave them.
void rewriteBehindRound(PassState& state, RankSet& before, std::size_t start,
                        std::size_t roundEnd) {
  before.clear();
  std::int32_t kth = kHole;  // the k-th smallest rank found from `start` on
  for (std::size_t j = start; j < roundEnd; ++j) {
    before.insert(state.rank[j]);
    kth = std::max(kth, state.rank[j]);
  }
  for (std::size_t j = roundEnd; j < state.record.size(); ++j) {
    if (state.record[j] == kHole)
      continue;
    std::int32_t own = state.rank[j];
    if (before.contains(own)) {
      if (own <= kth)
        state.record[j] = kHole;  // a repeat, dropped by the step that carried its number
      continue;
    }
    if (kth > own) {
      // The record of the k-th smallest number was carried here, and this one on.
      state.record[j] = state.firstCopy[static_cast<std::size_t>(kth)];
      state.rank[j] = kth;
      before.insert(own);
      kth = std::max(own, before.below(kth));
    } else {
      before.insert(own);
    }
  }
}

// The records that stay, in order, then empty slots.
void writeSurvivors(const PassState& state, std::span<HeaderRecord> range) {
  std::size_t out = 0;
  for (std::int32_t record : state.survivor) {
    if (record != kHole)
      range[out++] = state.original[static_cast<std::size_t>(record)];
  }
  for (; out < range.size(); ++out) range[out].number = 0;
}

// Writes the slots as the steps so far leave them, then makes the remaining steps one by one.
void finishStepByStep(const PassState& state, std::span<HeaderRecord> range, std::size_t p) {
  writeSurvivors(state, range.first(p));
  for (std::size_t j = p; j < range.size(); ++j) {
    if (state.record[j] == kHole)
      range[j].number = 0;
    else
      range[j] = state.original[static_cast<std::size_t>(state.record[j])];
  }
  skippingExchangePass(range.subspan(p));
}

bool roundsCostMore(const Round& round, std::size_t slotsLeft) {
  return round.emptyOrRepeat * kStepByStepSlots > slotsLeft * kStepByStepRounds;
}

}  // namespace

bool foreseenExchangePass(std::span<HeaderRecord> range) {
  PassState state = rankedState(range);
  if (!state.repeated) {
    if (isOrderedAndCompact(state))
      return false;
    // All numbers differ: the pass sorts the records, and makes the empty slots trail.
    for (std::size_t i = 0; i < range.size(); ++i) {
      if (state.record[i] != kHole)
        state.survivor[static_cast<std::size_t>(state.rank[i])] = state.record[i];
    }
    writeSurvivors(state, range);
    return true;
  }
  RankSet before(state.ranks);
  std::size_t n = range.size();
  for (std::size_t p = 0; p < n;) {
    if (state.record[p] == kHole && !fillFromEnd(state, p))
      break;
    Round round = startRound(state, p);
    if (roundsCostMore(round, n - p)) {
      finishStepByStep(state, range, p);
      return true;
    }
    takeSmallest(state, round.end == n ? state.ranks : round.end - p);
    if (round.end == n)
      break;
    rewriteBehindRound(state, before, p, round.end);
    p = round.end;
  }
  writeSurvivors(state, range);
  return true;
}

}  // namespace threadix
