// The thresholds of an aging run and the parsers of the command line: the switch argument and
// the threshold items (S, C, T, N, the flags D and B, or bare numbers by position).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct ThresholdSet {
  std::int32_t sizeLimit = 134217727;  // S: bytes of the log that may stay
  std::int32_t countLimit = 65535;     // C: messages that may stay
  std::int32_t ageDays = 1000;         // T: messages dated T days ago or earlier are old
  std::int32_t numberLimit = 0;        // N: messages numbered below N are moved
  bool drop = false;                   // D: moved messages are dropped, not archived
  bool newestFirst = false;            // B: the log holds its newest messages first
};

// How the items of one list are written: all with a letter, or all bare.
enum class ItemStyle { Undecided, Prefixed, Bare, Error };

// Switch values.
inline constexpr int kNoSwitch = -1;
inline constexpr int kUnknownSwitch = -2;
inline constexpr int kSortSwitch = 32;

// The value of a switch argument: -1 when it does not begin with "-" (on Windows "-" or "/"),
// -2 when its letter is none of W, R, L, S; else the value built from the letter and its
// modifiers.
int parseSwitch(std::string_view text);

// Parses the item at offset start of text. position is the number of items taken so far plus
// one. Returns the offset past the item and the spaces and commas behind it; 0 when the text
// is no item; -1, with style set to Error, when the item breaks the style of the list.
// What it parsed is stored in thresholds. Numbers too large for 32 bits are held at the
// largest 32-bit value.
std::int64_t parseThresholdItem(std::string_view text, std::size_t start, int position,
                                ItemStyle& style, ThresholdSet& thresholds);

// Parses a list of arguments, one item each (what follows the item within an argument is
// ignored; an argument that is no item is skipped). 0, or -1 when an item breaks the style.
int parseThresholdArguments(std::span<const std::string> items, ThresholdSet& thresholds);
