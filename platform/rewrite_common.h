// The parts of the safe rewrite that are the same on every system, for the two system sides
// of safe_rewrite.h only (tools use safe_rewrite.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/safe_rewrite.h"

namespace platform {

inline constexpr std::string_view kWorkSuffix = ".work~";
inline constexpr std::size_t kTagDigits = 16;

// Whether a name has the form "<stem>.<16 lowercase hex digits>.work~" of a work file.
bool isWorkFileName(std::string_view name);

// Sets up an append session whose file is open on a file of `size` bytes: the write position
// writeAt (the end when -1 or beyond it), and the bytes from there to the end remembered for
// cutBackAppend.
GuardError placeAppend(AppendSession& session, std::int64_t size, std::int64_t writeAt,
                       bool created);

}  // namespace platform
