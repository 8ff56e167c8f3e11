// The line conversions of TABULO: terminator lines in and out of a plain-layout log (types
// a and d) and the reply template that quotes one message (type i).
//
// A terminator line (space, backspace, line end) ends each message of the plain layout.
// Output goes through the text-mode writer, so every line written ends with CR LF. Lines of
// any length are copied whole; only their first 1299 bytes are ever examined.
#pragma once

#include "tabulo32/call_settings.h"
#include "tabulo32/line_reader.h"
#include "tabulo32/text_output.h"

namespace tabulo32 {

void insertTerminators(LineReader& reader, TextOutput& output);
void removeTerminators(LineReader& reader, TextOutput& output);
// Reads from the quote offset of settings; the reader is started there.
void writeReplyTemplate(LineReader& reader, platform::File* input, TextOutput& output,
                        const CallSettings& settings);

}  // namespace tabulo32
