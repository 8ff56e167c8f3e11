// Copying one message of a log to another file, in each layout, and beginning (or, in the H
// layout, writing all of) the rewritten log.
//
// Every procedure works on the shared current line: it starts from what the previous one left
// in it and leaves there the line it stopped at. A failed write is sticky in the sink (its
// writer fails every later write too): the writers, the message copiers and the rest functions
// return true when every write so far succeeded.
//
// A last line without a line end inside a plain message is copied with that message (and a
// CR LF); left behind, it would be dropped when the rest of the log is rewritten.
#pragma once

#include <cstdint>

#include "ageoff/line.h"
#include "ageoff/log_reader.h"
#include "platform/buffered_io.h"

namespace ageoff {

inline constexpr std::string_view kBlankLine = "\r\n";
inline constexpr std::string_view kPromptPrefix = "HP>";
inline constexpr std::string_view kClosingPrompt = "HP>";
inline constexpr unsigned char kEndOfFileMark = 0x1a;
// "◆該当するメッセージはありません◆" (there is no message to show) and CR LF.
inline constexpr std::string_view kNoMessageNotice =
    "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd"
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x9f\r\n";

// Reads (without examining the current line first) until a plain start line or the end of
// the log, and records the message key of the line it stopped at.
void nextPlainStart(Line& line, LogReader& log);

// One message copied from the current line on; true when every write so far succeeded (the
// sink has not failed).
bool copyPlainMessage(Line& line, LogReader& log, LineSink& out);
bool copyHMessage(Line& line, LogReader& log, LineSink& out);
bool copyMMessage(Line& line, LogReader& log, LineSink& out);
// Copies count H messages as copyHMessage copies them, one after another, and stops after the
// first message at whose end a write has failed; true when every write succeeded.
bool copyHMessages(Line& line, LogReader& log, LineSink& out, std::int64_t count);

// Plain layout: finds the first message that stays and writes the blank line that heads the
// rewritten log; the start line is left in the current line. True when written.
bool beginPlainRest(Line& line, LogReader& log, LineSink& out);
// H layout: writes the whole rewritten log from the current line on, ending it with the
// closing prompt; the current line is empty afterwards. True when written.
bool copyHRest(Line& line, LogReader& log, LineSink& out);

// True when written (and every earlier write to the sink succeeded), as writeBytes.
bool writeText(LineSink& out, std::string_view text);

// A last line of the log without a line end, left where the end of the log stopped a copy,
// belongs to the message being copied: writes it with a CR LF, so that what is appended to the
// archive later starts on a line of its own. An end-of-file mark (0x1A) at its end is not text
// and is left out; a line that is nothing but the mark writes nothing. True when written.
bool writeUnterminatedLine(LineSink& out, const Line& line);

}  // namespace ageoff
