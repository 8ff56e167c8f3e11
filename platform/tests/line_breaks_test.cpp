// The block line-break finder and the byte masks it is built on against a byte-by-byte search,
// at every start position and across window boundaries.
#include "platform/line_breaks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_masks.h"

namespace {

std::size_t slowNext(const std::vector<unsigned char>& bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n')
      return i;
  }
  return bytes.size();
}

std::vector<unsigned char> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(PlatformLineBreaks, FixedCases) {
  struct Case {
    std::string text;
    std::size_t from;
    std::size_t expected;
  };
  const std::string longLine(200, 'x');
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0, 3},
      {"\r\n", 0, 0},
      {"\r\n", 1, 1},
      {"\r\n", 2, 2},
      {"ab\ncd", 0, 2},
      {"ab\ncd", 3, 5},
      {longLine + "\n", 0, 200},              // the break in the fourth window
      {longLine + "\r", 64, 200},             // starting inside a later window
      {std::string(63, 'a') + "\n", 0, 63},   // the last byte of the first window
      {std::string(64, 'a') + "\n", 0, 64},   // the first byte of the second
      {std::string(64, 'a') + "\n", 70, 65},  // past the end
      {"\x95\x5c\r\n", 0, 2},                 // Shift-JIS trail bytes are no breaks
      {"\x8d\x0a", 0, 1},                     // but 0x0A never is a trail byte: it breaks
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = bytesOf(c.text);
    platform::LineBreakFinder finder(bytes);
    EXPECT_EQ(finder.next(c.from), c.expected) << c.text.size() << " from " << c.from;
  }
}

// Every position of random blocks of every length around the window size, with breaks rare
// and common, asked in order (as a line scanner asks) and out of order.
TEST(PlatformLineBreaks, AgreesWithAByteByByteSearch) {
  std::mt19937 random(12345);
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u}) {
    for (int density : {0, 2, 30, 200}) {
      std::vector<unsigned char> bytes(size);
      for (auto& byte : bytes) {
        int roll = static_cast<int>(random() % 256);
        byte = roll < density / 2 ? '\r'
               : roll < density   ? '\n'
                                  : static_cast<unsigned char>(random() % 256 | 0x20);
      }
      platform::LineBreakFinder finder(bytes);
      for (std::size_t from = 0; from <= size + 1; ++from)
        ASSERT_EQ(finder.next(from), slowNext(bytes, from))
            << size << " " << density << " " << from;
      for (std::size_t from = size + 1; from-- > 0;)
        ASSERT_EQ(finder.next(from), slowNext(bytes, from))
            << size << " " << density << " " << from;
      std::size_t position = 0;
      while (position < size) {
        std::size_t found = finder.next(position);
        ASSERT_EQ(found, slowNext(bytes, position));
        position = found + 1;
      }
      EXPECT_EQ(platform::LineBreakFinder(bytes).next(0), slowNext(bytes, 0));
    }
  }
}

TEST(PlatformLineBreaks, ResetForgetsTheOldBlock) {
  std::vector<unsigned char> first = bytesOf("aaaa\nbbbb");
  std::vector<unsigned char> second = bytesOf("cc\rdddddd");
  platform::LineBreakFinder finder(first);
  EXPECT_EQ(finder.next(0), 4u);
  finder.reset(second);
  EXPECT_EQ(finder.next(0), 2u);
  EXPECT_EQ(finder.next(3), 9u);
}

}  // namespace

// The 64-byte masks the scanners build on, against a byte-by-byte look: every value that
// matters (CR, LF, a byte with the high bit set, zero) at every position of a step, and the
// partial masks of a block's end, which never look past their count.
TEST(PlatformByteMasks, MarkExactlyTheBytesThatAreTheValue) {
  std::mt19937 random(7);
  for (unsigned char value : {static_cast<unsigned char>('\r'), static_cast<unsigned char>('\n'),
                              static_cast<unsigned char>(0x81), static_cast<unsigned char>(0)}) {
    for (int round = 0; round < 50; ++round) {
      std::vector<unsigned char> bytes(80);
      for (auto& byte : bytes) {
        unsigned roll = random() % 6;
        byte = roll == 0   ? value
               : roll == 1 ? static_cast<unsigned char>('\r')
               : roll == 2 ? static_cast<unsigned char>('\n')
                           : static_cast<unsigned char>(random() % 256);
      }
      std::uint64_t equal = 0, either = 0;
      for (std::size_t i = 0; i < 64; ++i) {
        equal |= static_cast<std::uint64_t>(bytes[i] == value) << i;
        either |= static_cast<std::uint64_t>(bytes[i] == value || bytes[i] == '\n') << i;
      }
      ASSERT_EQ(platform::equalMask64(bytes.data(), value), equal) << int{value};
      ASSERT_EQ(platform::eitherMask64(bytes.data(), value, '\n'), either) << int{value};
      for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 63u, 64u}) {
        std::uint64_t kept = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        ASSERT_EQ(platform::equalMaskOf(bytes.data(), count, value), equal & kept) << count;
        ASSERT_EQ(platform::eitherMaskOf(bytes.data(), count, value, '\n'), either & kept) << count;
      }
    }
  }
}
