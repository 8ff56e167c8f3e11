// Tests of the switch and threshold item parsers: switch values, the item style rule, the
// number scaling, and whole argument lists as a run passes them.
#include "logfold/thresholds.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Feeds tables of inputs to the three parsers and compares what they return and store with
// worked-out results. Switch rows check one integer; item rows also supply the position and the
// list style that earlier items would have left, so a single call can be tested as if in mid-list;
// list rows let the parser carry both from argument to argument. The checks are EXPECT ones that
// print the input, so a failing row is named and the rows after it still run.
TEST(LogfoldSwitch, Values) {
  struct Case {
    const char* text;
    int value;
  };
  // -WDD gives 1 because each D flips the lowest bit: 1, 0, 1. G and S set bits 16 and 8 instead,
  // so their order is free: 5 + 16 + 8 = 29. S counts only with the list bit, which leaves -WS at
  // 1.
  const Case cases[] = {
      {"-W", 1},   {"-WD", 0},   {"-R", 3},    {"-RD", 2},   {"-L", 5},    {"-LS", 13},
      {"-LG", 21}, {"-LGS", 29}, {"-LSG", 29}, {"-LD", 4},   {"-LDS", 12}, {"-S", 32},
      {"-SD", 33}, {"-WDD", 1},  {"-w", 1},    {"-lgs", 29}, {"-LX", 5},   {"-WS", 1},
      {"-x", -2},  {"-", -2},    {"/W", -1},   {"W", -1},    {"", -1},     {"/home/u/A.ALL", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSwitch(c.text), c.value) << c.text;
}

// A modifier is a single-byte letter: the trail byte of a double-byte character (ピ is 83 73,
// ゥ 83 44) is neither S nor D nor G.
TEST(LogfoldSwitch, DoubleByteCharactersAreNoModifiers) {
  struct Case {
    const char* text;
    int value;
  };
  // In the row with a plain S behind the double-byte character, stepping by whole characters
  // passes both bytes and then meets the real S, hence 13. A letter A to F could not be written
  // straight after such an escape, as C++ would read it as a further hex digit.
  const Case cases[] = {
      {"-L\x83\x73", 5},  {"-LS\x83\x73", 13}, {"-L\x83\x53", 5},
      {"-L\x83\x67", 5},  {"-W\x83\x44", 1},   {"-W\x83\x64", 1},
      {"-WD\x83\x44", 0}, {"-L\x83\x73S", 13}, {"-\x83\x57", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSwitch(c.text), c.value) << c.text;
}

struct ItemCase {
  const char* text;
  int position;
  ItemStyle styleBefore;
  ItemFound found;
  std::size_t end;
  ItemStyle styleAfter;
  ThresholdSet expected;
};

ThresholdSet with(std::int32_t s, std::int32_t c, std::int32_t t, std::int32_t n, bool d = false,
                  bool b = false) {
  ThresholdSet set;
  set.sizeLimit = s;
  set.countLimit = c;
  set.ageDays = t;
  set.numberLimit = n;
  set.drop = d;
  set.newestFirst = b;
  return set;
}

// Compares field by field, so a failure shows which threshold differs; a field added to
// ThresholdSet goes unchecked until it is listed here.
void expectSame(const ThresholdSet& got, const ThresholdSet& want, const std::string& what) {
  EXPECT_EQ(got.sizeLimit, want.sizeLimit) << what;
  EXPECT_EQ(got.countLimit, want.countLimit) << what;
  EXPECT_EQ(got.ageDays, want.ageDays) << what;
  EXPECT_EQ(got.numberLimit, want.numberLimit) << what;
  EXPECT_EQ(got.drop, want.drop) << what;
  EXPECT_EQ(got.newestFirst, want.newestFirst) << what;
}

TEST(LogfoldThresholdItem, SingleItems) {
  const ThresholdSet d;  // defaults
  const std::int32_t dS = d.sizeLimit, dC = d.countLimit, dT = d.ageDays;
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  using S = ItemStyle;
  using F = ItemFound;
  // s1.5k: the digits give 15 and the scale 10, so the multiplier 1000 becomes 100 and the result
  // 1500. T1.2345K: the scale 10000 exceeds 1000, so 12345 splits into 1 x 1000 + 2345 x 1000 /
  // 10000 = 1234. A second point restarts the scale, so N1.2.3 is 123 / 10 = 12. S3000M is held at
  // the limit because 3000 exceeds 2147483647 / 1000000 = 2147.
  const ItemCase cases[] = {
      {"S100K", 1, S::Undecided, F::item, 5, S::Prefixed, with(100000, dC, dT, 0)},
      {"s1.5k", 1, S::Undecided, F::item, 5, S::Prefixed, with(1500, dC, dT, 0)},
      {"S0.5M", 1, S::Undecided, F::item, 5, S::Prefixed, with(500000, dC, dT, 0)},
      {"C2.5", 1, S::Undecided, F::item, 4, S::Prefixed, with(dS, 2, dT, 0)},
      {"T1.2345K", 1, S::Undecided, F::item, 8, S::Prefixed, with(dS, dC, 1234, 0)},
      {"N1.2.3", 1, S::Undecided, F::item, 6, S::Prefixed, with(dS, dC, dT, 12)},
      {"  S7 ,, ", 1, S::Undecided, F::item, 8, S::Prefixed, with(7, dC, dT, 0)},
      {"C1.ALL", 1, S::Undecided, F::item, 3, S::Prefixed, with(dS, 1, dT, 0)},
      {"100", 1, S::Undecided, F::item, 3, S::Bare, with(100, dC, dT, 0)},
      {"300", 2, S::Bare, F::item, 3, S::Bare, with(dS, 300, dT, 0)},
      {"30", 3, S::Bare, F::item, 2, S::Bare, with(dS, dC, 30, 0)},
      {"90", 4, S::Bare, F::item, 2, S::Bare, with(dS, dC, dT, 90)},
      {"77", 5, S::Bare, F::item, 2, S::Bare, with(dS, dC, dT, 0)},
      {"D", 2, S::Undecided, F::item, 1, S::Undecided, with(dS, dC, dT, 0, true)},
      {"D,S5", 2, S::Undecided, F::item, 1, S::Undecided, with(dS, dC, dT, 0, true)},
      {"b", 3, S::Prefixed, F::item, 1, S::Prefixed, with(dS, dC, dT, 0, false, true)},
      {"D", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {"D1.ALL", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {"BAK.ALL", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {"MES00.ALL", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {"SX", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {"", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {",S5", 1, S::Undecided, F::noItem, 0, S::Undecided, d},
      {"300", 2, S::Prefixed, F::styleBroken, 0, S::Error, d},
      {"S100", 2, S::Bare, F::styleBroken, 0, S::Error, d},
      // Numbers past 32 bits are held at the largest 32-bit value, never wrapped.
      {"S99999999999", 1, S::Undecided, F::item, 12, S::Prefixed, with(kMax, dC, dT, 0)},
      {"S3000M", 1, S::Undecided, F::item, 6, S::Prefixed, with(kMax, dC, dT, 0)},
      {"T2147483647", 1, S::Undecided, F::item, 11, S::Prefixed, with(dS, dC, kMax, 0)},
      {"C2147483648", 1, S::Undecided, F::item, 11, S::Prefixed, with(dS, kMax, dT, 0)},
      {"S99999999999999999999999999999K", 1, S::Undecided, F::item, 31, S::Prefixed,
       with(kMax, dC, dT, 0)},
      {"S0.00000000000000000000000001M", 1, S::Undecided, F::item, 30, S::Prefixed,
       with(0, dC, dT, 0)},
      {"S2147.483647M", 1, S::Undecided, F::item, 13, S::Prefixed, with(2147483647, dC, dT, 0)},
  };
  for (const ItemCase& c : cases) {
    ThresholdSet set;
    ItemStyle style = c.styleBefore;
    // A value no row expects, so a call that leaves end unset is caught, also where 0 is expected.
    std::size_t end = 99;
    EXPECT_EQ(parseThresholdItem(c.text, 0, c.position, style, set, end), c.found) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
    EXPECT_EQ(style, c.styleAfter) << c.text;
    expectSame(set, c.expected, c.text);
  }
}

TEST(LogfoldThresholdItem, ArgumentLists) {
  const ThresholdSet d;
  const std::int32_t dS = d.sizeLimit, dC = d.countLimit, dT = d.ageDays;
  struct Case {
    std::vector<std::string> args;  // from the archive name on
    bool parsed;
    ThresholdSet expected;
  };
  // A flag takes a position: in 100, D, 300 the last number is third and becomes the age. An
  // archive name that is no item takes none, so the 100 behind MES00.ALL is still first, and a D
  // there is not accepted as a flag. C1.ALL does parse as an item and sets the count to 1. A
  // broken style ends the list but keeps what was stored before it, here the 100000.
  const Case cases[] = {
      {{"MES00.ALL", "S100K"}, true, with(100000, dC, dT, 0)},
      {{"MES00.ALL", "100", "300", "30"}, true, with(100, 300, 30, 0)},
      {{"MES00.ALL", "100", "D", "300"}, true, with(100, dC, 300, 0, true)},
      {{"MES00.ALL", "S100K", "C300"}, true, with(100000, 300, dT, 0)},
      {{"MES00.ALL", "S100K", "300"}, false, with(100000, dC, dT, 0)},
      {{"MES00.ALL", "D", "S100"}, true, with(100, dC, dT, 0)},
      {{"MES00.ALL", "S100", "D"}, true, with(100, dC, dT, 0, true)},
      {{"C1.ALL", "S5"}, true, with(5, 1, dT, 0)},
      {{"D1.ALL", "S5"}, true, with(5, dC, dT, 0)},
      {{"BAK.ALL", "S5"}, true, with(5, dC, dT, 0)},
      {{"/home/u/MES00.ALL", "S100K"}, true, with(100000, dC, dT, 0)},
      {{"A.ALL", "S1 C2"}, true, with(1, dC, dT, 0)},
      {{"A.ALL", "T0", "N100", "B"}, true, with(dS, dC, 0, 100, false, true)},
  };
  for (const Case& c : cases) {
    ThresholdSet set;
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(parseThresholdArguments(c.args, set), c.parsed) << what;
    expectSame(set, c.expected, what);
  }
}

}  // namespace
