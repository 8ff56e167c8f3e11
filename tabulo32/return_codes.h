// What one call of TABULO returns (tabulo32.h tells its callers the same).
#pragma once

namespace tabulo32 {

inline constexpr int kCallDone = 0;       // also when the input cannot be opened
inline constexpr int kOutputFailed = 1;   // the output cannot be created, is refused or
                                          // cannot be written, or the input cannot be read
inline constexpr int kUnknownOption = 2;  // an option letter the library does not know
inline constexpr int kNotAnOption = 3;    // an argument that does not begin with "-"
inline constexpr int kUnknownType = 4;    // a type letter outside a, d, h, i, m, p

}  // namespace tabulo32
