// The header lists of TABULO: one line per message of a log, beginning with the byte offset
// of the message's header line, so that a viewer can jump from a list line to the message.
//
// Type m lists plain-layout logs, type h H-layout logs. Both write the first line (the
// version and the instruction) and the message lines; the caller ends the list with the
// closing line at the offset the writer returns.
#pragma once

#include <cstdint>

#include "tabulo32/call_settings.h"
#include "tabulo32/line_reader.h"
#include "tabulo32/text_output.h"

namespace tabulo32 {

// Longest part of a header line a list line is made from; a longer header is cut there.
inline constexpr std::size_t kListedHeaderBytes = 298;

// Both return listEnd: the offset of the header that stopped the list, or the input's
// consumed count when the input ended first.
std::uint64_t writePlainList(LineReader& reader, TextOutput& output, const CallSettings& settings);
std::uint64_t writeHLayoutList(LineReader& reader, TextOutput& output,
                               const CallSettings& settings);

void writeFirstLine(TextOutput& output);
void writeClosingLine(TextOutput& output, std::uint64_t listEnd);

}  // namespace tabulo32
