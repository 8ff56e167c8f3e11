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

// Switch values. The letter gives the value (-W 1, -R 3, -L 5, -S 32); a D toggles the name bit
// and, after L, S sets the sorted bit and G the stems bit. So -WD is 0, -RD 2, -LD 4, -LGS 29.
inline constexpr int kNoSwitch = -1;       // the argument is no switch: an archive
inline constexpr int kUnknownSwitch = -2;  // "-" and a letter none of W, R, L, S
inline constexpr int kWriteSwitch = 1;
inline constexpr int kReadSwitch = 3;
inline constexpr int kListSwitch = 5;
inline constexpr int kSortSwitch = 32;

// The bits of a switch value.
inline constexpr int kNameBit =
    1;  // clear (D): -WD, -RD: the directory's entry; -LD: subdirectories
inline constexpr int kReadBit = 2;    // -R, -RD: print the entry instead of writing it
inline constexpr int kListBit = 4;    // -L and its modifiers
inline constexpr int kSortedBit = 8;  // -L...S: the listing sorted
inline constexpr int kStemsBit = 16;  // -L...G: the stems of the *.LOG files

// A switch of the listing: any value from 4 up but -S (so -SD, 33, lists as -L does).
constexpr bool isListingSwitch(int value) {
  return value >= kListBit && value != kSortSwitch;
}
// Of the configuration switches (-W, -WD, -R, -RD, values 0 to 3): the entry of the log's
// directory (D), and the writing ones (W).
constexpr bool isDirectoryEntrySwitch(int value) {
  return (value & kNameBit) == 0;
}
constexpr bool isWritingSwitch(int value) {
  return (value & kReadBit) == 0;
}

// The value of a switch argument: -1 when it does not begin with "-" (on Windows "-" or "/"),
// -2 when its letter is none of W, R, L, S; else the value built from the letter and its
// modifiers.
int parseSwitch(std::string_view text);

// What parseThresholdItem found at its offset.
enum class ItemFound {
  item,         // an item, stored
  noItem,       // the text there is no item (the end of a list)
  styleBroken,  // an item that breaks the style of the list; style is then Error
};

// Parses the item at offset start of text. position is the number of items taken so far plus
// one. For an item, end receives the offset past it and the spaces and commas behind it, and
// what it parsed is stored in thresholds; else end receives start. Numbers too large for 32
// bits are held at the largest 32-bit value.
ItemFound parseThresholdItem(std::string_view text, std::size_t start, int position,
                             ItemStyle& style, ThresholdSet& thresholds, std::size_t& end);

// Parses a list of arguments, one item each (what follows the item within an argument is
// ignored; an argument that is no item is skipped). False when an item breaks the style.
bool parseThresholdArguments(std::span<const std::string> items, ThresholdSet& thresholds);
