// The two outputs of a run, the thread list and the data file. Both are guarded (locked, and
// refused when they are no regular file or have other names) before the run reads anything,
// written to work files beside their real locations, and given their names only when both are
// complete and synced. A run that fails before that leaves the old files as they were: the
// thread list keeps the marks the user typed into it.
#pragma once

#include "platform/safe_rewrite.h"
#include "threadix/command_line.h"

namespace threadix {

struct Outputs {
  platform::GuardedFile threadGuard;
  platform::GuardedFile dataGuard;
  platform::Replacement threadWork;
  platform::Replacement dataWork;
};

// Guards both outputs. False, after saying why, when either names the header list, both name
// one file, or the guard refuses one.
bool guardOutputs(const CommandLine& line, Outputs& outputs);

// Creates both work files; false after saying why.
bool beginOutputs(const CommandLine& line, Outputs& outputs);

// Syncs both work files, then gives the data file and after it the thread list their names.
// False after saying why; unless the message says otherwise, both old files are as they were.
bool commitOutputs(const CommandLine& line, Outputs& outputs);

}  // namespace threadix
