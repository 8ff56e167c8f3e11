// Tests of the header sort: the exchange pass, the sweeps over the spill file, and the fast
// window sort, which must reach exactly the records the exchange passes keep.
#include "threadix/header_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "table_fixture.h"

namespace threadix_test {
namespace {

using threadix::HeaderRecord;
using threadix::SortMethod;

// Records numbered as given; the line index tells the records apart.
std::vector<HeaderRecord> recordsNumbered(const std::vector<std::uint32_t>& numbers) {
  std::vector<HeaderRecord> records;
  for (std::uint32_t i = 0; i < numbers.size(); ++i)
    records.push_back({numbers[i], 0, i * 10ull, i});
  return records;
}

std::vector<std::uint32_t> lineIndexes(const std::vector<HeaderRecord>& records) {
  std::vector<std::uint32_t> indexes;
  for (const HeaderRecord& record : records) indexes.push_back(record.lineIndex);
  return indexes;
}

TEST(ThreadixExchangePass, KeepsTheRecordsTheExchangeStepsLeave) {
  struct Case {
    std::vector<std::uint32_t> numbers;
    std::vector<std::uint32_t> kept;  // line indexes of the kept records, in order
    bool changed;
  } cases[] = {
      {{3, 3, 5, 5}, {0, 3}, true},                               // the first 3 and the second 5
      {{5, 3, 5}, {1, 0}, true},                                  // the first 5
      {{1, 2, 3}, {0, 1, 2}, false}, {{0, 2, 1}, {2, 1}, false},  // the move alone puts 1 first
      {{0, 0, 7}, {2}, false},                                    // a move alone counts no change
      {{0, 0, 0}, {}, false},        {{4, 3, 2, 1}, {3, 2, 1, 0}, true},
  };
  for (const Case& c : cases) {
    std::vector<HeaderRecord> range = recordsNumbered(c.numbers);
    threadix::PassResult result = threadix::exchangePass(range);
    std::vector<HeaderRecord> kept;
    for (const HeaderRecord& record : range) {
      if (!threadix::isEmpty(record))
        kept.push_back(record);
    }
    EXPECT_EQ(lineIndexes(kept), c.kept);
    EXPECT_EQ(result.changed, c.changed);
    // Records first, empty slots after them.
    EXPECT_TRUE(std::is_partitioned(range.begin(), range.end(),
                                    [](const HeaderRecord& r) { return !threadix::isEmpty(r); }));
  }
}

TEST(ThreadixExchangePass, SkippingPassLeavesEverySlotAsThePlainPass) {
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::size_t size = 1 + random() % (round < 2000 ? 40 : 700);
    std::uint32_t range = 1 + random() % (round % 3 == 0 ? 5 : 1000);
    std::vector<std::uint32_t> numbers(size);
    for (auto& n : numbers) n = random() % 4 == 0 ? 0 : 1 + random() % range;
    if (round % 3 == 1) {
      // A leading ascending run, as the sweeps leave it, with a few records behind it.
      std::size_t run = size * (1 + random() % 9) / 10;
      std::sort(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(run));
    }
    std::vector<HeaderRecord> plain = recordsNumbered(numbers);
    std::vector<HeaderRecord> skipping = plain;
    threadix::PassResult expected = threadix::exchangePass(plain);
    threadix::PassResult got = threadix::skippingExchangePass(skipping);
    ASSERT_EQ(got.changed, expected.changed) << round;
    ASSERT_EQ(got.moved, expected.moved) << round;
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(skipping[i].number, plain[i].number) << round << " slot " << i;
      if (!threadix::isEmpty(plain[i])) {
        ASSERT_EQ(skipping[i].lineIndex, plain[i].lineIndex) << round << " slot " << i;
      }
    }
  }
}

TEST(ThreadixHeaderSort, SpilledRecordMovedIntoAnEmptySlotIsNotKeptTwice) {
  // 4096 headers in order, the 4095th numbered 0: the pass moves slot 4095 (spilled) into
  // slot 4094 (in memory). The spill file must learn that its slot is empty now.
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 1; n <= 4096; ++n) numbers.push_back(n == 4095 ? 0 : n);
  // Also with a repeated number, which takes the exchange passes in the fast sort too.
  std::vector<std::uint32_t> repeated = numbers;
  repeated[1] = 1;
  for (SortMethod method : {SortMethod::Fast, SortMethod::Reference}) {
    for (const auto* table : {&numbers, &repeated}) {
      TableFixture fixture(recordsNumbered(*table));
      ASSERT_TRUE(threadix::sortHeaderTable(fixture.table, method));
      std::vector<HeaderRecord> kept = fixture.records();
      ASSERT_EQ(kept.size(), table == &numbers ? 4095u : 4094u);
      EXPECT_EQ(kept.back().number, 4096u);
      EXPECT_EQ(kept[kept.size() - 2].number, 4094u);
    }
  }
}

TEST(ThreadixHeaderSort, LoneRecordBehindEmptySlotsSortsIntoPlace) {
  // In memory 1000 and up in order, then 300 empty slots, then number 1 in the spill file.
  // The first window only moves 1 forward; the sweeps go on until it reaches slot 0.
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 0; n < 4479; ++n) numbers.push_back(1000 + n);
  numbers.insert(numbers.end(), 300, 0);
  numbers.push_back(1);
  for (SortMethod method : {SortMethod::Fast, SortMethod::Reference}) {
    TableFixture fixture(recordsNumbered(numbers));
    ASSERT_TRUE(threadix::sortHeaderTable(fixture.table, method));
    std::vector<HeaderRecord> kept = fixture.records();
    ASSERT_EQ(kept.size(), 4480u);
    EXPECT_EQ(kept.front().number, 1u);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(),
                               [](auto& a, auto& b) { return a.number < b.number; }));
  }
}

// Tables of several shapes and sizes, on both sides of each window boundary.
std::vector<std::uint32_t> generatedNumbers(std::mt19937& random, std::uint32_t count, int shape) {
  std::vector<std::uint32_t> numbers(count);
  for (std::uint32_t i = 0; i < count; ++i) numbers[i] = i + 1;
  switch (shape) {
    case 0:  // shuffled
      std::shuffle(numbers.begin(), numbers.end(), random);
      break;
    case 1:  // descending
      std::reverse(numbers.begin(), numbers.end());
      break;
    case 2:  // in order with some moved far back
      for (int k = 0; k < 50; ++k) std::swap(numbers[random() % count], numbers[random() % count]);
      break;
    case 3:  // shuffled with empty slots
      std::shuffle(numbers.begin(), numbers.end(), random);
      for (auto& n : numbers) n = random() % 7 == 0 ? 0 : n;
      break;
    case 4:  // sparse numbers up to 99999, shuffled
      for (auto& n : numbers) n = n * 11 % 99999 + 1;
      std::shuffle(numbers.begin(), numbers.end(), random);
      break;
    case 5:  // shuffled with repeated numbers and empty slots
      for (auto& n : numbers) n = random() % 9 == 0 ? 0 : 1 + random() % (count * 3 / 4 + 1);
      break;
    case 6:  // in order, with repeated numbers close together
      for (std::uint32_t i = 0; i < count; ++i) numbers[i] = i / 2 + 1 + (random() % 3 == 0);
      break;
  }
  return numbers;
}

TEST(ThreadixHeaderSort, FastSortKeepsExactlyWhatTheExchangePassesKeep) {
  std::mt19937 random(20260101);
  const std::uint32_t sizes[] = {1, 2, 100, 4095, 4096, 4607, 4608, 4992, 6000, 8191};
  for (std::uint32_t count : sizes) {
    for (int shape = 0; shape < 7; ++shape) {
      if (count >= 6000 && shape != 0 && shape != 5)
        continue;
      std::vector<HeaderRecord> records = recordsNumbered(generatedNumbers(random, count, shape));
      TableFixture reference(records);
      TableFixture fast(records);
      ASSERT_TRUE(threadix::sortHeaderTable(reference.table, SortMethod::Reference));
      ASSERT_TRUE(threadix::sortHeaderTable(fast.table, SortMethod::Fast));
      std::vector<HeaderRecord> expected = reference.records();
      std::vector<HeaderRecord> got = fast.records();
      ASSERT_EQ(lineIndexes(got), lineIndexes(expected)) << count << " shape " << shape;
    }
  }
}

TEST(ThreadixHeaderSort, RepeatedNumbersAcrossWindowsStayOnce) {
  // Repeated numbers take the exchange passes everywhere; every number stays once, in order.
  std::mt19937 random(7);
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t i = 0; i < 6000; ++i) numbers.push_back(1 + random() % 4000);
  TableFixture fixture(recordsNumbered(numbers));
  ASSERT_TRUE(threadix::sortHeaderTable(fixture.table));
  std::vector<HeaderRecord> kept = fixture.records();
  std::vector<std::uint32_t> distinct = numbers;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<std::uint32_t> got;
  for (const HeaderRecord& record : kept) got.push_back(record.number);
  EXPECT_EQ(got, distinct);
}

}  // namespace
}  // namespace threadix_test
