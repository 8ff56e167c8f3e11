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
bool handlePromptLine(Line& line, LogReader& log, LineSink& out) {
  Line lookAhead;
  readLine(log, lookAhead);
  if (equalsText(lookAhead.view(), kNoMessageNotice)) {
    line.clear();
    return out.failed();
  }
  bool failed = out.failed();
  if (!isHHeader(lookAhead.view()) && line.length > kPromptPrefix.size())
    failed = writeLine(out, line) || failed;
  line.assign(lookAhead.view());
  return failed;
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
    return out.failed();
  bool failed = writeBytes(out, text);
  return writeText(out, kBlankLine) || failed;
}

bool copyPlainMessage(Line& line, LogReader& log, LineSink& out) {
  bool failed = false;
  nextPlainStart(line, log);
  if (!isPlainEnd(line.view()) && !log.endFlag) {
    failed = writeLine(out, line) || failed;
    // The body lines are written from where the reader holds them, a run of them at a time.
    Line spare;
    for (;;) {
      failed = copyOrdinaryLines(log, out, isOrdinaryPlainLine) || failed;
      std::span<const unsigned char> next = readLineView(log, spare);
      if (isPlainEnd(next) || log.endFlag) {
        line.assign(next);
        break;
      }
      failed = writeBytes(out, next) || failed;
    }
  }
  if (log.endFlag)
    failed = writeUnterminatedLine(out, line) || failed;
  return writeText(out, kBlankLine) || failed;
}

// The body lines are written from where the reader holds them, a run of them at a time; only
// the line that ends the message (the next header, or the last line of the log) and a prompt line
// are copied into the current line.
bool copyHMessage(Line& line, LogReader& log, LineSink& out) {
  bool failed = false;
  while (!isHHeader(line.view()) && !log.endFlag) readLine(log, line);
  failed = writeLine(out, line) || failed;
  Line spare;
  for (;;) {
    failed = copyOrdinaryLines(log, out, isOrdinaryHLine) || failed;
    // A whole line the copy stopped at is a prompt or a header.
    bool stoppedAtHeaderOrPrompt = wholeLineEnd(log) != 0;
    std::span<const unsigned char> next = readLineView(log, spare);
    if (startsWithText(next, kPromptPrefix)) {
      line.assign(next);
      failed = handlePromptLine(line, log, out) || failed;
      if (isHHeader(line.view()) || log.endFlag)
        return failed;
      failed = writeLine(out, line) || failed;
    } else if (stoppedAtHeaderOrPrompt || isHHeader(next) || log.endFlag) {
      line.assign(next);
      return failed;
    } else {
      failed = writeBytes(out, next) || failed;
    }
  }
}

bool copyMMessage(Line& line, LogReader& log, LineSink& out) {
  bool failed = false;
  while (classifyMHeader(line.view()) == MHeader::none && !log.endFlag) readLine(log, line);
  failed = writeLine(out, line) || failed;
  Line spare;
  for (;;) {
    failed = copyOrdinaryLines(log, out, isOrdinaryMLine) || failed;
    std::span<const unsigned char> next = readLineView(log, spare);
    if (classifyMHeader(next) != MHeader::none || log.endFlag) {
      line.assign(next);
      return failed;
    }
    failed = writeBytes(out, next) || failed;
  }
}

bool beginPlainRest(Line& line, LogReader& log, LineSink& out) {
  nextPlainStart(line, log);
  return writeText(out, kBlankLine);
}

bool copyHRest(Line& line, LogReader& log, LineSink& out) {
  bool failed = writeText(out, kBlankLine);
  do {
    failed = copyHMessage(line, log, out) || failed;
  } while (!log.endFlag);
  failed = writeText(out, kClosingPrompt) || failed;
  line.clear();
  return failed;
}

}  // namespace ageoff
