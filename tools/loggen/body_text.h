// Body lines of a message: Shift-JIS and ASCII phrases chosen by the message's position, with
// the passages, reply references, long lines and recapture marks the options ask for.
#pragma once

#include <string>
#include <vector>

#include "message.h"
#include "options.h"

namespace loggen {

// Fills lines (cleared first) with the body of message; no line has a line end.
void buildBody(const GenOptions& options, const MessageSpec& message,
               std::vector<std::string>& lines);

}  // namespace loggen
