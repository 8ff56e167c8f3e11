// The message copiers of the plain, H and M layouts.
#include "ageoff/message_copy.h"

#include "ageoff/templates.h"

namespace ageoff {

namespace {

void recordMessageKey(const Line& line, MessageKey& key) {
  std::size_t length = line.length >= 4 && line.bytes[3] == '/' ? 3 : 5;
  if (line.length < length)
    length = line.length;
  key.length = length;
  for (std::size_t i = 0; i < length; ++i) key.bytes[i] = line.bytes[i];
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
  if (!isHHeader(lookAhead.view()) && line.length > kPromptPrefix.size())
    writeLine(out, line);
  line.assign(lookAhead.view());
}

// Body lines that a copy writes unchanged, without a second look: in the H layout neither a
// prompt nor a header, in the M layout no header, in the plain layout no terminator.
bool isOrdinaryHLine(std::span<const unsigned char> line) {
  return line[0] != static_cast<unsigned char>(kPromptPrefix[0])
             ? !isHHeader(line)
             : !startsWithText(line, kPromptPrefix);
}

bool isOrdinaryMLine(std::span<const unsigned char> line) {
  return classifyMHeader(line) == MHeader::none;
}

bool isOrdinaryPlainLine(std::span<const unsigned char> line) {
  return !isPlainEnd(line);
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

// The body lines are written from where the reader holds them, a run of them at a time; only
// the line that ends the message (the next header, or the last line of the log) and a prompt line
// are copied into the current line.
bool copyHMessage(Line& line, LogReader& log, LineSink& out) {
  while (!isHHeader(line.view()) && !log.endFlag) readLine(log, line);
  writeLine(out, line);
  Line spare;
  for (;;) {
    copyOrdinaryLines(log, out, isOrdinaryHLine);
    // A whole line the copy stopped at is a prompt or a header.
    bool stoppedAtHeaderOrPrompt = wholeLineEnd(log) != 0;
    std::span<const unsigned char> next = readLineView(log, spare);
    if (startsWithText(next, kPromptPrefix)) {
      line.assign(next);
      handlePromptLine(line, log, out);
      if (isHHeader(line.view()) || log.endFlag)
        return !out.failed();
      writeLine(out, line);
    } else if (stoppedAtHeaderOrPrompt || isHHeader(next) || log.endFlag) {
      line.assign(next);
      return !out.failed();
    } else {
      writeBytes(out, next);
    }
  }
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
  do {
    copyHMessage(line, log, out);
  } while (!log.endFlag);
  bool written = writeText(out, kClosingPrompt);
  line.clear();
  return written;
}

}  // namespace ageoff
