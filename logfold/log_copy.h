// Copying and skipping whole lines of a log: a copied line keeps its bytes and always ends
// with CR LF, whatever line end it had in the log.
#pragma once

#include "logfold/log_reader.h"
#include "logfold/ordinary_lines.h"
#include "logfold/output_buffer.h"

// Copies the line at the read position (its bytes, then CR LF) and steps past its line end;
// false on a read or write failure. Lines of any length are streamed through the window.
// An end-of-file mark 0x1A that is the log's last byte is written after the CR LF (alone
// when it stands on a line of its own), so that it still ends the file.
bool copyLine(LogReader& reader, OutputBuffer& out);

// Steps over the line at the read position without writing it; false on a read failure.
inline bool skipLine(LogReader& reader) {
  return nextLine(reader);
}

// Lines taken from the window but not yet written: the bytes from start to the read position,
// which are what copyLine would have written for them. Taking lines into a run and writing
// the run as one block gives the same bytes as copying line by line.
struct LineRun {
  OutputBuffer* out = nullptr;  // nullptr: the lines are skipped, not copied
  std::size_t start = 0;
};

// A run that starts at the read position.
LineRun startRun(const LogReader& reader, OutputBuffer* out);
// Writes the run out and starts it anew at the read position; false once a write has failed.
bool flushRun(LineRun& run, const LogReader& reader);
// Copies (or skips) the line at the read position through the run, stepping past its line
// end as copyLine does; false on a read or write failure.
bool takeLine(LogReader& reader, LineRun& run);
// Takes into the run, in one step, the ordinary lines from the read position on: those that
// open with no byte of tested and end with CR LF before the refill point, which takeLine
// would take one by one, unchanged; refills when due, as takeLine does. took receives whether a
// line was taken. False on a read failure.
bool takeOrdinaryLines(LogReader& reader, LineRun& run, const ordinarylines::FirstByteSet& tested,
                       bool& took);
// takeLine for a line that has been tested, together with the ordinary lines that follow it
// (the same bytes as taking each of them with takeLine); false on a read or write failure.
bool takeTestedLine(LogReader& reader, LineRun& run, const ordinarylines::FirstByteSet& tested);
// Leaves out the count bytes at the read position (a marker line, say); false on a read or
// write failure.
bool leaveOut(LogReader& reader, LineRun& run, std::size_t count);
