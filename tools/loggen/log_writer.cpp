// Output of the generator; see log_writer.h.
#include "log_writer.h"

namespace loggen {

// Writes log lines and index entries to a file or a memory string while tracking the log's byte
// offset. A line end is held back until more output follows, so the last one can still be dropped.
// Index entries lag by one for the same reason: the final end offset may need correcting.
void writeBytes(ByteSink& sink, std::string_view bytes) {
  if (bytes.empty())
    return;
  if (sink.file != nullptr) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), sink.file) != bytes.size())
      sink.failed = true;
    return;
  }
  if (sink.memory != nullptr)
    sink.memory->append(bytes);
}

namespace {

// Must run before any further output, or two lines would join. written grows even when the sink
// fails.
void flushPendingEol(LogWriter& writer) {
  if (!writer.eolPending)
    return;
  writeBytes(writer.sink, writer.eol);
  writer.written += writer.eol.size();
  writer.eolPending = false;
}

}  // namespace

void writeLine(LogWriter& writer, std::string_view text) {
  flushPendingEol(writer);
  writeBytes(writer.sink, text);
  writer.written += text.size();
  writer.eolPending = true;
}

void writeTail(LogWriter& writer, std::string_view bytes) {
  flushPendingEol(writer);
  writeBytes(writer.sink, bytes);
  writer.written += bytes.size();
}

// Counts the pending line end as written: 10 bytes plus a pending CRLF give 12.
std::uint64_t nextLineOffset(const LogWriter& writer) {
  return writer.written + (writer.eolPending ? writer.eol.size() : 0);
}

void endLastLine(LogWriter& writer, bool keepFinalEol) {
  if (keepFinalEol) {
    flushPendingEol(writer);
  } else {
    writer.eolPending = false;
  }
}

namespace {

void writeEntry(ByteSink& sink, const IndexEntry& entry) {
  std::string line = std::to_string(entry.number);
  line.push_back(' ');
  line += std::to_string(entry.headerOffset);
  line.push_back(' ');
  line += std::to_string(entry.endOffset);
  line.push_back('\n');
  writeBytes(sink, line);
}

}  // namespace

void recordMessage(IndexWriter& index, const IndexEntry& entry) {
  if (!index.enabled)
    return;
  // A new entry proves the held one was not last, so its end offset is final.
  if (index.holding)
    writeEntry(index.sink, index.held);
  index.held = entry;
  index.holding = true;
}

void finishIndex(IndexWriter& index, std::uint64_t droppedEolAt, std::uint64_t droppedEolSize) {
  if (!index.enabled || !index.holding)
    return;
  // Only a message that ended the log is shortened: with CRLF dropped, 120 becomes 118.
  if (droppedEolSize != 0 && index.held.endOffset == droppedEolAt) {
    index.held.endOffset -= droppedEolSize;
  }
  writeEntry(index.sink, index.held);
  index.holding = false;
}

}  // namespace loggen
