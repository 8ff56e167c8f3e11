// Numbering of the generated messages; see numbering.h.
#include "numbering.h"

#include "prng.h"

namespace loggen {

namespace {

// Each round xors one half with a hash of the other and swaps them, so every round can be undone
// and two inputs never share an output, whatever the hash gives.
std::uint64_t feistelRound(std::uint64_t value, int halfBits, std::uint64_t seed) {
  const std::uint64_t mask = (std::uint64_t{1} << halfBits) - 1;
  std::uint64_t left = value >> halfBits;
  std::uint64_t right = value & mask;
  for (std::uint64_t round = 0; round < 4; ++round) {
    // The round number sits in the top byte, clear of right, which stays below 2^32, so equal
    // halves hash differently in each round.
    const std::uint64_t mixed = keyedHash(seed, Purpose::permutation, (round << 56) ^ right) & mask;
    const std::uint64_t next = left ^ mixed;
    left = right;
    right = next;
  }
  return (left << halfBits) | right;
}

}  // namespace

std::uint64_t permuteIndex(std::uint64_t index, std::uint64_t size, std::uint64_t seed) {
  // The bit count stays even so that both halves are equally wide: size 300 takes 10 bits, a
  // domain of 1024.
  int bits = 2;
  while (bits < 64 && (std::uint64_t{1} << bits) < size) bits += 2;
  // Cycle walking: a permutation of the power-of-two domain, repeated until the value falls
  // inside [0, size), is a permutation of [0, size).
  std::uint64_t value = index;
  // Needs index < size: the cycle through index then leads back below size, so the loop ends.
  do {
    value = feistelRound(value, bits / 2, seed);
  } while (value >= size);
  return value;
}

// Raw must be at least 1. With limit 99, raw 99 stays 99 and raw 100 gives 99 % 99 + 1 = 1.
std::uint32_t wrapNumber(std::uint64_t raw, std::uint32_t limit) {
  return static_cast<std::uint32_t>((raw - 1) % limit + 1);
}

namespace {

std::uint64_t slotAtPosition(const GenOptions& options, std::uint64_t position) {
  switch (options.order) {
    case Order::asc:
      return position;
    case Order::desc:
      return options.count - 1 - position;
    case Order::shuffle:
      if (options.targetBytes != 0) {
        // Position 5000 is place 904 of window 1 and gets a slot in 4096..8191.
        const std::uint64_t window = position / kShuffleWindow;
        return window * kShuffleWindow +
               permuteIndex(position % kShuffleWindow, kShuffleWindow, options.seed + window);
      }
      return permuteIndex(position, options.count, options.seed);
  }
  return position;
}

}  // namespace

std::uint32_t numberAtPosition(const GenOptions& options, std::uint64_t position) {
  const std::uint64_t slot = slotAtPosition(options, position);
  const std::uint64_t gaps = options.gapEvery != 0 ? slot / options.gapEvery : 0;
  return wrapNumber(std::uint64_t{options.first} + slot + gaps, layoutNumberLimit(options));
}

}  // namespace loggen
