// The message copiers of the plain, H and M layouts.
#include "ageoff/message_copy.h"

#include "ageoff/line_walk.h"
#include "ageoff/templates.h"
#include "platform/ascii.h"

namespace ageoff {

namespace {

void recordMessageKey(const Line& line, MessageKey& key) {
  std::size_t length = line.length >= 4 && line.bytes[3] == '/' ? 3 : 5;
  if (line.length < length)
    length = line.length;
  key.length = length;
  for (std::size_t i = 0; i < length; ++i) key.bytes[i] = line.bytes[i];
}

bool endsWithLineFeed(const Line& line) {
  return line.length > 0 && line.bytes[line.length - 1] == '\n';
}

// A prompt line just read: decides with the line after it whether the prompt is written,
// and leaves in the current line what the copy continues with.
void handlePromptLine(Line& line, LogReader& log, LineSink& out) {
  Line lookAhead;
  readLine(log, lookAhead);
  if (equalsText(lookAhead.view(), kNoMessageNotice)) {
    line.clear();
    return;
  }
  // The log's last line, without a line end, is judged without an end-of-file mark at its end
  // ("HP>" and the mark is the closing prompt alone) and written with a line end: the closing
  // prompt (or, in the archive, the next run's text) would otherwise run on in the same line.
  bool lastLine = log.endFlag && lookAhead.length == 0 && !endsWithLineFeed(line);
  std::size_t length = line.length;
  if (lastLine && length > 0 && line.bytes[length - 1] == kEndOfFileMark)
    --length;
  if (!isHHeader(lookAhead.view()) && length > kPromptPrefix.size()) {
    if (lastLine)
      writeUnterminatedLine(out, line);
    else
      writeLine(out, line);
  }
  line.assign(lookAhead.view());
}

// Body lines that a copy writes unchanged, without a second look: in the M layout no header,
// in the plain layout no terminator.
bool isOrdinaryMLine(std::span<const unsigned char> line) {
  return classifyMHeader(line) == MHeader::none;
}

bool isOrdinaryPlainLine(std::span<const unsigned char> line) {
  return !isPlainEnd(line);
}

// How far a copy of H messages goes: the messages given (moving them to the archive), or every
// message to the end of the log (the rewritten log), whatever the writes did.
struct HCopyExtent {
  bool toTheEnd = false;
};

// The H copies write, as one run, the whole lines of the block up to the next line they must
// look at themselves: a prompt line, a line that does not lie whole in the block, or the header
// that ends the last message to copy. A line that begins with neither "H" nor a digit is
// neither a prompt nor a header and is passed with a look at its first byte; a header before
// the stop begins another message of the same copy and goes in the run, as every line of a
// message does. Where every header goes in the run (to the end of the log), no digit is
// looked at either.
std::int64_t copyHLinesInRun(LogReader& log, LineSink& out, const HCopyExtent& extent,
                             std::int64_t headersLeft) {
  LineWalk walk = walkFrom(log.block.first(log.fill), log.position);
  std::int64_t passed = 0;
  for (std::size_t end = walkLineEnd(walk); end != 0; end = walkLineEnd(walk)) {
    unsigned char first = log.block[walk.lineStart];
    if (first == static_cast<unsigned char>(kPromptPrefix[0])) {
      if (startsWithText(log.block.subspan(walk.lineStart, end - walk.lineStart), kPromptPrefix))
        break;
    } else if (platform::isDigit(first) && !extent.toTheEnd &&
               isHHeader(log.block.subspan(walk.lineStart, end - walk.lineStart))) {
      if (passed == headersLeft)
        break;
      ++passed;
    }
    walk.lineStart = end;
  }
  writeBytes(out, log.block.subspan(log.position, walk.lineStart - log.position));
  log.position = walk.lineStart;
  return passed;
}

// The start of an H message: the lines before its header are written nowhere; the header (or
// what the end of the log left in the current line) is written.
void beginHMessage(Line& line, LogReader& log, LineSink& out) {
  while (!isHHeader(line.view()) && !log.endFlag) readLine(log, line);
  if (!log.endFlag) {
    writeLine(out, line);
    return;
  }
  // The log ended in this line (a header cut short, say): it gets a line end of its own.
  writeUnterminatedLine(out, line);
  line.clear();
}

// A message of the copy has ended with the current line (the next header, or what the end of
// the log left): true when the copy ends there. Otherwise the current line begins the next
// message, as copyHMessage begins one: it is written.
bool endsHCopy(Line& line, LogReader& log, LineSink& out, const HCopyExtent& extent,
               std::int64_t& headersLeft) {
  if (log.endFlag && (extent.toTheEnd || headersLeft > 0)) {
    // The log ended inside the copy: a last line without a line end (text or a header the
    // capture ended in) is the copy's own and is written with a line end. Left in the current
    // line, the closing prompt of the rewritten log would take its place and lose it.
    writeUnterminatedLine(out, line);
    line.clear();
    return true;
  }
  if (extent.toTheEnd ? log.endFlag : (headersLeft == 0 || out.failed()))
    return true;
  --headersLeft;
  writeLine(out, line);
  return false;
}

// The lines of H messages after the first line of the first one, to the end of the copy;
// headersLeft is how many further messages begin within it. Only the line that ends a message
// across the end of a block (or at the end of the log) and a prompt line are copied into the
// current line.
void copyHMessageLines(Line& line, LogReader& log, LineSink& out, const HCopyExtent& extent,
                       std::int64_t headersLeft) {
  Line spare;
  for (;;) {
    headersLeft -= copyHLinesInRun(log, out, extent, out.failed() ? 0 : headersLeft);
    std::span<const unsigned char> next = readLineView(log, spare);
    if (startsWithText(next, kPromptPrefix)) {
      line.assign(next);
      handlePromptLine(line, log, out);
      if (!isHHeader(line.view()) && !log.endFlag)
        writeLine(out, line);
      else if (endsHCopy(line, log, out, extent, headersLeft))
        return;
    } else if (isHHeader(next) || log.endFlag) {
      line.assign(next);
      if (endsHCopy(line, log, out, extent, headersLeft))
        return;
    } else {
      writeBytes(out, next);
    }
  }
}

}  // namespace

bool writeText(LineSink& out, std::string_view text) {
  return writeBytes(out,
                    std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

void nextPlainStart(Line& line, LogReader& log) {
  do {
    readLine(log, line);
  } while (!isPlainStart(line.view()) && !log.endFlag);
  recordMessageKey(line, log.key);
}

bool writeUnterminatedLine(LineSink& out, const Line& line) {
  std::span<const unsigned char> text = line.view();
  if (!text.empty() && text.back() == kEndOfFileMark)
    text = text.first(text.size() - 1);
  if (text.empty())
    return !out.failed();
  bool written = writeBytes(out, text);
  return writeText(out, kBlankLine) && written;
}

// The writes of a copier are not tested one by one: a failure stays in the sink, and the copy
// goes on as it would have (the sink then writes nothing more) and tells of it at its end: true
// when every write succeeded.
bool copyPlainMessage(Line& line, LogReader& log, LineSink& out) {
  nextPlainStart(line, log);
  if (!isPlainEnd(line.view()) && !log.endFlag) {
    writeLine(out, line);
    // The body lines are written from where the reader holds them, a run of them at a time.
    Line spare;
    for (;;) {
      copyOrdinaryLines(log, out, isOrdinaryPlainLine);
      std::span<const unsigned char> next = readLineView(log, spare);
      if (isPlainEnd(next) || log.endFlag) {
        line.assign(next);
        break;
      }
      writeBytes(out, next);
    }
  }
  if (log.endFlag)
    writeUnterminatedLine(out, line);
  writeText(out, kBlankLine);
  return !out.failed();
}

bool copyHMessages(Line& line, LogReader& log, LineSink& out, std::int64_t count) {
  if (count <= 0)
    return !out.failed();
  beginHMessage(line, log, out);
  HCopyExtent extent;
  copyHMessageLines(line, log, out, extent, count - 1);
  return !out.failed();
}

bool copyHMessage(Line& line, LogReader& log, LineSink& out) {
  return copyHMessages(line, log, out, 1);
}

bool copyMMessage(Line& line, LogReader& log, LineSink& out) {
  while (classifyMHeader(line.view()) == MHeader::none && !log.endFlag) readLine(log, line);
  writeLine(out, line);
  Line spare;
  for (;;) {
    copyOrdinaryLines(log, out, isOrdinaryMLine);
    std::span<const unsigned char> next = readLineView(log, spare);
    if (classifyMHeader(next) != MHeader::none || log.endFlag) {
      line.assign(next);
      return !out.failed();
    }
    writeBytes(out, next);
  }
}

bool beginPlainRest(Line& line, LogReader& log, LineSink& out) {
  nextPlainStart(line, log);
  return writeText(out, kBlankLine);
}

bool copyHRest(Line& line, LogReader& log, LineSink& out) {
  writeText(out, kBlankLine);
  // copyHMessage again and again (at least once) until the end of the log.
  beginHMessage(line, log, out);
  HCopyExtent extent;
  extent.toTheEnd = true;
  copyHMessageLines(line, log, out, extent, 0);
  bool written = writeText(out, kClosingPrompt);
  line.clear();
  return written;
}

}  // namespace ageoff
