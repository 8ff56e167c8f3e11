// One call of TABULO: the command string parsed into the settings, the job run, the files
// closed, the return code.
#pragma once

#include "tabulo32/call_settings.h"

namespace tabulo32 {

// Runs one command string against the state the library keeps between calls.
int runTabuloCall(LibraryState& state, const char* command);

// The dispatch on the type letter, with the files the options opened: the output is replaced
// by what the job wrote, or left as it was.
int runJob(LibraryState& state, CallFiles& files);

}  // namespace tabulo32
