// Copying and skipping whole lines of a log: a copied line keeps its bytes and always ends
// with CR LF, whatever line end it had in the log.
#pragma once

#include "logfold/log_reader.h"
#include "logfold/output_buffer.h"

// Copies the line at the read position (its bytes, then CR LF) and steps past its line end;
// -1 on a read or write failure. Lines of any length are streamed through the window.
// An end-of-file mark 0x1A that is the log's last byte is written after the CR LF (alone
// when it stands on a line of its own), so that it still ends the file.
int copyLine(LogReader& reader, OutputBuffer& out);

// Steps over the line at the read position without writing it.
inline int skipLine(LogReader& reader) {
  return nextLine(reader);
}
