// Tests of the foreseen exchange pass: the records it keeps, their order and the change it
// reports must be those of the exchange pass made step by step, on ranges of every shape.
#include "threadix/exchange_outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "threadix/header_sort.h"

namespace threadix_test {
namespace {

using threadix::HeaderRecord;

// Records numbered as given; the line index tells the records apart.
std::vector<HeaderRecord> recordsNumbered(const std::vector<std::uint32_t>& numbers) {
  std::vector<HeaderRecord> records;
  for (std::uint32_t i = 0; i < numbers.size(); ++i)
    records.push_back({numbers[i], i % 7, i * 10ull, i});
  return records;
}

// Compares both passes on one range, slot for slot (the empty slots by their number only).
void expectSameOutcome(const std::vector<std::uint32_t>& numbers, const std::string& label) {
  std::vector<HeaderRecord> stepwise = recordsNumbered(numbers);
  std::vector<HeaderRecord> foreseen = stepwise;
  threadix::PassResult expected = threadix::exchangePass(stepwise);
  bool changed = threadix::foreseenExchangePass(foreseen);
  ASSERT_EQ(changed, expected.changed || expected.moved) << label;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    ASSERT_EQ(foreseen[i].number, stepwise[i].number) << label << " slot " << i;
    if (!threadix::isEmpty(stepwise[i])) {
      ASSERT_EQ(foreseen[i].lineIndex, stepwise[i].lineIndex) << label << " slot " << i;
      ASSERT_EQ(foreseen[i].parent, stepwise[i].parent) << label << " slot " << i;
      ASSERT_EQ(foreseen[i].offset, stepwise[i].offset) << label << " slot " << i;
    }
  }
}

TEST(ThreadixForeseenPass, SmallRangesAsTheStepsLeaveThem) {
  const std::vector<std::vector<std::uint32_t>> cases = {
      {},
      {0},
      {7},
      {3, 3},
      {0, 0, 0},
      {3, 3, 5, 5},        // the first 3 and the second 5
      {5, 3, 5},           // the first 5
      {0, 2, 1},           // a move alone
      {0, 0, 7},           // a move alone
      {1, 2, 3},           // nothing to do
      {4, 3, 2, 1},        // swaps only
      {2, 2, 2, 2, 2},     // one number only
      {1, 0, 1, 0, 1},     // repeats between empty slots
      {5, 4, 5, 4, 5, 4},  // two numbers in turn
      {9, 1, 9, 0, 1, 9, 2, 2, 0, 8},
      {1, 2, 3, 4, 2},  // a repeat behind an ordered run
      {2, 1, 2, 0, 0},  // the repeat dropped, then nothing behind the empty slot
      {0, 6, 6, 0, 5},  // a move first, then a repeat
      {3, 1, 2, 3, 1, 2, 3, 1, 2},
  };
  for (const auto& numbers : cases) {
    std::string label;
    for (std::uint32_t n : numbers) label += std::to_string(n) + " ";
    expectSameOutcome(numbers, label);
  }
}

TEST(ThreadixForeseenPass, RandomRangesAsTheStepsLeaveThem) {
  std::mt19937 random(17);
  for (int round = 0; round < 6000; ++round) {
    std::size_t size = 1 + random() % (round < 4000 ? 30 : 400);
    std::uint32_t span = 1 + random() % (round % 4 == 0 ? 4 : size * 2);
    unsigned emptyEvery = round % 3 == 0 ? 0 : 2 + random() % 20;
    std::vector<std::uint32_t> numbers(size);
    for (auto& n : numbers)
      n = emptyEvery != 0 && random() % emptyEvery == 0 ? 0 : 1 + random() % span;
    if (round % 5 == 1) {
      // An ordered run in front, as the sweeps leave the first region.
      std::size_t run = size * (1 + random() % 9) / 10;
      std::sort(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(run));
    }
    ASSERT_NO_FATAL_FAILURE(expectSameOutcome(numbers, "round " + std::to_string(round)));
  }
}

// Shapes of the sort windows: the first region (4607 slots) and the windows of 512, shuffled,
// with few or many repeats, with the empty slots a previous window leaves.
TEST(ThreadixForeseenPass, WindowSizedRangesAsTheStepsLeaveThem) {
  std::mt19937 random(4607);
  for (std::size_t size : {511u, 512u, 4607u}) {
    for (int shape = 0; shape < 5; ++shape) {
      std::vector<std::uint32_t> numbers(size);
      for (std::uint32_t i = 0; i < size; ++i) numbers[i] = i + 1;
      std::shuffle(numbers.begin(), numbers.end(), random);
      switch (shape) {
        case 0:  // a repeat every fifty, three slots on
          for (std::size_t i = 50; i + 3 < size; i += 50) numbers[i + 3] = numbers[i];
          break;
        case 1:  // numbers wrapping round: each several times (moves come often)
          for (auto& n : numbers) n = n % 97 + 1;
          break;
        case 2:  // an ordered front, then repeats of it behind
          std::sort(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(size * 8 / 9));
          for (std::size_t i = size * 8 / 9; i < size; i += 3) numbers[i] = numbers[random() % i];
          break;
        case 3:  // empty slots in the middle, as the window before leaves its overlap
          std::sort(numbers.begin(), numbers.begin() + 128);
          for (std::size_t i = 120; i < 128; ++i) numbers[i] = 0;
          numbers[300] = numbers[200];
          break;
        case 4:  // a single repeat
          numbers[size - 1] = numbers[0];
          break;
      }
      ASSERT_NO_FATAL_FAILURE(
          expectSameOutcome(numbers, std::to_string(size) + " shape " + std::to_string(shape)));
    }
  }
}

}  // namespace
}  // namespace threadix_test
