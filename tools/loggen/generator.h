// The generator: plans each message from the options and writes the log (and its manifest) in
// one streaming pass with constant memory.
#pragma once

#include "log_writer.h"
#include "options.h"

namespace loggen {

// Writes the whole log. Write failures are left in the sinks' failed flags.
void generateLog(const GenOptions& options, LogWriter& log, IndexWriter& index);

// The line end bytes of an option value.
std::string_view eolBytes(Eol eol);

}  // namespace loggen
