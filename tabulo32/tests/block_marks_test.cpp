// The line-break marks of a read block against a byte-by-byte search: at the edges of the
// 64-bit words (a break at the last byte of one, the first of the next), searches that begin
// and end anywhere around them, blocks that end inside a word, and a block read after a longer
// one, whose old marks must not show.
#include "tabulo32/block_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tabulo32::BlockMarks;

std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The first CR or LF of text in [from, limit), byte by byte; limit when there is none.
std::size_t firstBreakByBytes(const std::string& text, std::size_t from, std::size_t limit) {
  for (std::size_t at = from; at < limit; ++at) {
    if (text[at] == '\r' || text[at] == '\n')
      return at;
  }
  return limit;
}

// A block of size bytes of 'x' with line breaks at the given positions.
std::string blockWithBreaks(std::size_t size, const std::vector<std::size_t>& breaks) {
  std::string block(size, 'x');
  for (std::size_t i = 0; i < breaks.size(); ++i)
    if (breaks[i] < size)
      block[breaks[i]] = i % 2 == 0 ? '\r' : '\n';
  return block;
}

constexpr std::size_t kMarked = 4096;  // the block size the marks are made for

TEST(Tabulo32BlockMarks, EverySearchAgreesWithTheBytes) {
  const struct {
    std::size_t size;
    std::vector<std::size_t> breaks;
  } cases[] = {
      {0, {}},       {1, {0}},
      {63, {0, 62}}, {64, {63}},
      {65, {64}},    {65, {63, 64}},
      {127, {}},     {128, {0, 63, 64, 127}},
      {129, {128}},  {200, {5, 6, 130, 131, 199}},
      {300, {299}},  // one break after many words without any
  };
  for (const auto& c : cases) {
    std::string block = blockWithBreaks(c.size, c.breaks);
    BlockMarks marks = tabulo32::blockMarksFor(kMarked);
    tabulo32::markBlock(marks, bytesOf(block));
    for (std::size_t from = 0; from <= c.size; ++from) {
      for (std::size_t limit = from; limit <= c.size; ++limit) {
        ASSERT_EQ(tabulo32::firstMarked(marks, from, limit), firstBreakByBytes(block, from, limit))
            << "block of " << c.size << ", search [" << from << ", " << limit << ")";
        ASSERT_EQ(tabulo32::anyMarked(marks, from, limit),
                  firstBreakByBytes(block, from, limit) != limit)
            << "block of " << c.size << ", search [" << from << ", " << limit << ")";
      }
    }
  }
}

TEST(Tabulo32BlockMarks, AShorterBlockShowsNoMarkOfTheOneBefore) {
  // The longer block has breaks everywhere; the shorter one, marked after it into the same
  // marks, has none but its own. A search up to its fill sees only those.
  const struct {
    std::size_t size;
    std::vector<std::size_t> breaks;
  } cases[] = {{0, {}},    {1, {}},   {63, {10}}, {64, {}},
               {65, {64}}, {100, {}}, {128, {}},  {130, {129}}};
  for (const auto& c : cases) {
    BlockMarks marks = tabulo32::blockMarksFor(kMarked);
    tabulo32::markBlock(marks, bytesOf(std::string(kMarked, '\r')));
    std::string block = blockWithBreaks(c.size, c.breaks);
    tabulo32::markBlock(marks, bytesOf(block));
    for (std::size_t from = 0; from <= c.size; ++from) {
      EXPECT_EQ(tabulo32::firstMarked(marks, from, c.size), firstBreakByBytes(block, from, c.size))
          << "block of " << c.size << " from " << from;
    }
  }
}

TEST(Tabulo32BlockMarks, AFullBlockIsMarkedToItsLastByte) {
  std::string block = blockWithBreaks(kMarked, {0, kMarked - 65, kMarked - 64, kMarked - 1});
  BlockMarks marks = tabulo32::blockMarksFor(kMarked);
  tabulo32::markBlock(marks, bytesOf(block));
  const struct {
    std::size_t from;
    std::size_t expected;
  } cases[] = {{0, 0},
               {1, kMarked - 65},
               {kMarked - 65, kMarked - 65},
               {kMarked - 64, kMarked - 64},
               {kMarked - 63, kMarked - 1},
               {kMarked - 1, kMarked - 1}};
  for (const auto& c : cases)
    EXPECT_EQ(tabulo32::firstMarked(marks, c.from, kMarked), c.expected) << c.from;
  // Every byte a break: each search ends where it begins.
  std::string breaks(kMarked, '\n');
  tabulo32::markBlock(marks, bytesOf(breaks));
  for (std::size_t from = 0; from < kMarked; ++from)
    ASSERT_EQ(tabulo32::firstMarked(marks, from, kMarked), from);
}

}  // namespace
