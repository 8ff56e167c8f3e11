/*
 * Turns counts into report text, the noun phrase being built on top of the digit grouping.
 */
#include "platform/report_text.h"

namespace platform {

std::string groupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: "1234567" gets commas where 6 and 3 remain.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string countOf(std::uint64_t value, std::string_view one, std::string_view many) {
  return groupedNumber(value) + " " + std::string(value == 1 ? one : many);
}

}  // namespace platform
