// The exit statuses of the host program tabulo (the long options answer with the statuses of
// platform/long_options.h). A run that stops at a call of TABULO which did not return
// kCallDone exits with that call's return code as it is.
#pragma once

namespace tabulo_host {

// Every call returned kCallDone.
inline constexpr int kStatusSuccess = 0;
// The library cannot be loaded or has no entry TABULO; no call was made.
inline constexpr int kStatusNoLibrary = 1;
// No command string was given.
inline constexpr int kStatusUsage = 2;

}  // namespace tabulo_host
