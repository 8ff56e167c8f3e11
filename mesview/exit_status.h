// How mesview ends (the long options answer with the statuses of platform/long_options.h).
#pragma once

namespace mesview {

inline constexpr int kStatusSuccess = 0;
// A directory, list, log or message that cannot be shown, or no terminal for the browser.
inline constexpr int kStatusFailed = 1;
// A command line that asks for something mesview does not do.
inline constexpr int kStatusUsage = 2;

}  // namespace mesview
