// Numbers in the lines that tell a person what a run did or would do: "1,234,567 bytes",
// "1 message", the same wording in every tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// 1234567 as "1,234,567".
std::string groupedNumber(std::uint64_t value);

// The grouped number and the noun that fits it: "1 message", "2 messages", "0 bytes".
std::string countOf(std::uint64_t value, std::string_view one, std::string_view many);

}  // namespace platform
