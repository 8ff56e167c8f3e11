// Fixed pseudo-random functions: splitmix64 and keyed hashes built on it.
//
// Every choice the generator makes is a hash of the seed, a purpose tag and a key (a message's
// position or number), so one decision never shifts another and the same arguments always give
// the same bytes on every machine.
#pragma once

#include <cstdint>

namespace loggen {

inline std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Purpose tags keep the hash streams of different decisions apart.
enum class Purpose : std::uint64_t {
  sender = 1,
  title,
  time,
  body,
  replyPick,
  permutation,
  mForm,
};

inline std::uint64_t keyedHash(std::uint64_t seed, Purpose purpose, std::uint64_t key) {
  std::uint64_t state = seed ^ (static_cast<std::uint64_t>(purpose) * 0xD1B54A32D192ED03ULL);
  splitmix64(state);
  state ^= key * 0x9E3779B97F4A7C15ULL;
  return splitmix64(state);
}

}  // namespace loggen
