// Inserting and removing terminator lines, and writing reply templates.
#include "tabulo32/conversions.h"

#include <cstring>
#include <string>
#include <string_view>

#include "tabulo32/header_tests.h"

namespace tabulo32 {

namespace {

constexpr std::string_view kTerminatorLine = " \b\n";
// さん, the polite suffix after the writer's name.
constexpr std::string_view kHonorific = "\x82\xb3\x82\xf1";

void put(TextOutput& output, Line bytes) {
  output.put(bytes);
}

// Writes the rest of a line whose first piece was written already.
void copyRestOfLine(LineReader& reader, LineBuffer& line, TextOutput& output) {
  while (!line.complete && readLineContinuation(reader, line) > 0) put(output, line.view());
}

// Writes a whole line: the piece in line and every piece after it.
void copyLine(LineReader& reader, LineBuffer& line, TextOutput& output) {
  put(output, line.view());
  copyRestOfLine(reader, line, output);
}

// Writes a whole line whose first piece is piece, a view that readLineView gave with spill;
// spill takes the later pieces of a long line.
void copyLine(LineReader& reader, Line piece, LineBuffer& spill, TextOutput& output) {
  put(output, piece);
  copyRestOfLine(reader, spill, output);
}

// A header that type a examines: a whole line (one piece) of either header form.
bool isPlainHeader(Line piece, bool complete) {
  Line text = lineText(piece);
  return complete && (isThreeDigitHeader(text) || isFiveDigitHeader(text));
}

// Exactly the line space, backspace, line end.
bool isTerminatorLine(Line piece, bool complete) {
  return complete && piece.size() == 3 && piece[0] == ' ' && piece[1] == '\b' && piece[2] == '\n';
}

// The line after a header, read so that the header's view stays valid: a line that lies
// whole in the block leaves the block as it is; otherwise the header is copied into held.
Line readLineAfterHeader(LineReader& reader, Line& header, LineBuffer& held, LineBuffer& spill) {
  Line line;
  if (readLineInBlock(reader, line)) {
    spill.complete = true;
    return line;
  }
  std::memcpy(held.bytes.data(), header.data(), header.size());
  held.length = header.size();
  header = held.view();
  return readLineView(reader, spill);
}

}  // namespace

void insertTerminators(LineReader& reader, TextOutput& output) {
  LineBuffer spill;
  LineBuffer nextSpill;
  LineBuffer held;
  for (;;) {
    Line line = readLineView(reader, spill);
    if (line.empty())
      break;
    if (!isPlainHeader(line, spill.complete)) {
      copyLine(reader, line, spill, output);
      continue;
    }
    Line next = readLineAfterHeader(reader, line, held, nextSpill);
    if (next.empty()) {
      put(output, line);
      break;
    }
    if (isDateLine(lineText(next)))
      output.put(kTerminatorLine);
    put(output, line);
    copyLine(reader, next, nextSpill, output);
  }
  output.put(kTerminatorLine);
}

void removeTerminators(LineReader& reader, TextOutput& output) {
  LineBuffer spill;
  for (;;) {
    Line line = readLineView(reader, spill);
    if (line.empty())
      break;
    if (!isTerminatorLine(line, spill.complete)) {
      copyLine(reader, line, spill, output);
      continue;
    }
    output.put("\n");
    Line next = readLineView(reader, spill);
    if (next.empty())
      break;
    if (next[0] >= '0' && next[0] <= '9')
      copyLine(reader, next, spill, output);
  }
}

namespace {

// A name field with its trailing spaces removed, down to its second byte at most.
void appendName(std::string& out, Line text, std::size_t first, std::size_t last) {
  std::size_t end = last + 1;
  while (end > first + 1 && (end - 1 >= text.size() || text[end - 1] == ' ')) --end;
  for (std::size_t column = first; column < end; ++column)
    out.push_back(column < text.size() ? static_cast<char>(text[column]) : ' ');
}

void appendColumns(std::string& out, Line text, std::size_t first, std::size_t end) {
  for (std::size_t column = first; column < end; ++column)
    out.push_back(column < text.size() ? static_cast<char>(text[column]) : ' ');
}

// "#NNN name さん" and an empty line, for a plain-layout header.
void writePlainGreeting(TextOutput& output, Line text, bool fiveDigit) {
  std::string greeting = "#";
  appendColumns(greeting, text, 0, fiveDigit ? 5 : 3);
  greeting.push_back(' ');
  if (fiveDigit)
    appendName(greeting, text, 22, 37);
  else
    appendName(greeting, text, 20, 35);
  greeting.push_back(' ');
  greeting.append(kHonorific);
  greeting.append("\n\n");
  output.put(std::string_view(greeting));
}

// "#NNN text" with the whole rest of the header line, then a line holding one space.
void writeHLayoutGreeting(LineReader& reader, LineBuffer& header, TextOutput& output) {
  std::string greeting = "#";
  appendColumns(greeting, lineText(header.view()), 0, 3);
  greeting.push_back(' ');
  output.put(std::string_view(greeting));
  bool endedLine = false;
  if (header.length > 37) {
    put(output, header.view().subspan(37));
    endedLine = header.complete;
  }
  while (!header.complete && readLineContinuation(reader, header) > 0) {
    put(output, header.view());
    endedLine = header.complete && header.bytes[header.length - 1] == '\n';
  }
  if (!endedLine)
    output.put("\n");
  output.put(" \n");
}

}  // namespace

void writeReplyTemplate(LineReader& reader, platform::File* input, TextOutput& output,
                        const CallSettings& settings) {
  if (input == nullptr || settings.quoteOffset < 0)
    return;
  if (!startReader(reader, input, static_cast<std::uint64_t>(settings.quoteOffset)))
    return;
  LineBuffer line;
  if (readLine(reader, line) == 0)
    return;
  Line text = lineText(line.view());
  int droppedLines = 0;
  if (columnByte(text, 3) == '/') {
    writePlainGreeting(output, text, false);
    droppedLines = 2;
  } else if (columnByte(text, 5) == '/') {
    writePlainGreeting(output, text, true);
    droppedLines = 2;
  } else if (columnByte(text, 5) == '[') {
    writeHLayoutGreeting(reader, line, output);
  }
  for (int i = 0; i < droppedLines; ++i) {
    if (readLine(reader, line) == 0)
      return;
  }
  const unsigned char quote[1] = {settings.quoteCharacter};
  while (readLine(reader, line) > 0) {
    // A quote character of code 0 quotes with nothing: no zero bytes in a text file.
    if (settings.quoteCharacter != 0)
      put(output, quote);
    copyLine(reader, line, output);
  }
}

}  // namespace tabulo32
