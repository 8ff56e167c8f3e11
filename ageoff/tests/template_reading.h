// The plain reading of a template, one template character at a time: the definition the
// compiled recognisers of templates.h are checked against by the tests and the fuzz target.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ageoff/templates.h"

namespace ageoff {

// True when line is at least as long as pattern and every template character accepts its byte.
inline bool matchTemplate(std::span<const unsigned char> line, std::string_view pattern) {
  if (line.size() < pattern.size())
    return false;
  for (std::size_t column = 0; column < pattern.size(); ++column) {
    if (!templateAcceptsByte(pattern[column], line[column]))
      return false;
  }
  return true;
}

}  // namespace ageoff
