// The run of one call: parse, dispatch on the type letter, close, return.
//
// A job without an output (no -O in the call) has nowhere to write and does nothing; a call
// of options alone (say -U5 or -S100) only changes the settings. A failed write of the output
// or a failed read of the input is never passed as done: the call returns 1.
#include "tabulo32/tabulo_call.h"

#include <cstring>
#include <memory>
#include <string>

#include "tabulo32/command_string.h"
#include "tabulo32/conversions.h"
#include "tabulo32/header_lists.h"
#include "tabulo32/line_reader.h"
#include "tabulo32/messages.h"
#include "tabulo32/scrambler.h"
#include "tabulo32/text_output.h"

namespace tabulo32 {

namespace {

unsigned char foldToLower(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool isTextJob(unsigned char type) {
  return type == 'm' || type == 'h' || type == 'a' || type == 'd' || type == 'i';
}

void runTextJob(unsigned char type, LineReader& reader, platform::File* input, TextOutput& output,
                const CallSettings& settings) {
  switch (type) {
    case 'm':
      writeClosingLine(output, writePlainList(reader, output, settings));
      break;
    case 'h':
      writeClosingLine(output, writeHLayoutList(reader, output, settings));
      break;
    case 'a':
      insertTerminators(reader, output);
      break;
    case 'd':
      removeTerminators(reader, output);
      break;
    case 'i':
      writeReplyTemplate(reader, input, output, settings);
      break;
    default:
      break;
  }
}

// A job that reads through the line reader and writes a text-mode output.
int runTextJobOnFiles(unsigned char type, const CallSettings& settings, CallFiles& files) {
  platform::File* input = files.input.isOpen() ? &files.input : nullptr;
  auto reader = std::make_unique<LineReader>();
  TextOutput output(files.output);
  bool readable = startReader(*reader, input);
  runTextJob(type, *reader, input, output, settings);
  bool written = output.flush();
  written = files.output.close() && written;
  if (!readable || reader->failed) {
    reportMessage(Message::cannotOpenFile, settings.inputPath);
    return 1;
  }
  if (!written) {
    reportMessage(Message::cannotOpenFile, settings.outputPath);
    return 1;
  }
  return 0;
}

}  // namespace

int runJob(LibraryState& state, CallFiles& files) {
  const CallSettings& settings = state.settings;
  unsigned char type = foldToLower(settings.type);
  if (type == 'p') {
    if (!files.output.isOpen())
      return 0;
    platform::File* input = files.input.isOpen() ? &files.input : nullptr;
    return scrambleFile(input, settings.inputPath, files.output, settings.outputPath,
                        state.generator);
  }
  if (!isTextJob(type)) {
    reportBadType(settings.type);
    return 4;
  }
  if (!files.output.isOpen())
    return 0;
  return runTextJobOnFiles(type, settings, files);
}

int runTabuloCall(LibraryState& state, const char* command) {
  std::string joined = "CmdName ";
  if (command != nullptr)
    joined.append(command, std::strlen(command));
  std::vector<std::string_view> words = splitCommand(joined);
  CallFiles files;
  std::span<const std::string_view> options(words);
  int code = parseOptions(options.subspan(1), state, files);
  if (code != 0)
    return code;  // the files close with `files`
  return runJob(state, files);
}

}  // namespace tabulo32
