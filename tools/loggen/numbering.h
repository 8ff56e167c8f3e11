// Message numbers: which number the message at each log position carries.
//
// A message's slot is its place in ascending order; the order option maps log positions to
// slots (identity, reversed, or a keyed permutation that needs no table), the gap option
// turns slots into numbers with holes, and the layout's field width wraps them.
#pragma once

#include <cstdint>

#include "options.h"

namespace loggen {

// Number of messages the permutation of --order shuffle works over in --target-mb mode,
// where the total is not known in advance.
inline constexpr std::uint64_t kShuffleWindow = 4096;

// A bijection of [0, size) onto itself, keyed by seed; constant memory.
std::uint64_t permuteIndex(std::uint64_t index, std::uint64_t size, std::uint64_t seed);

// The number written for the message at log position (0-based, originals only).
std::uint32_t numberAtPosition(const GenOptions& options, std::uint64_t position);

// Wraps a raw number into 1..limit.
std::uint32_t wrapNumber(std::uint64_t raw, std::uint32_t limit);

}  // namespace loggen
