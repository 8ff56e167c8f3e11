// The run of one call: parse, dispatch on the type letter, close, return.
//
// A job writes a work file beside the output, which takes the output's name only once it is
// complete and synced; any failure leaves the output as it was and removes the work file. A
// job without an output (no -O in the call) has nowhere to write and does nothing; a call of
// options alone (say -U5 or -S100) only changes the settings. Without an input, a job writes
// only an output that does not exist yet: what it would write (a list without messages, a
// terminator line or nothing) never replaces a list that the user may have marked. A failed
// write of the output or a failed read of the input is never passed as done: the call
// returns 1.
#include "tabulo32/tabulo_call.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/safe_rewrite.h"
#include "tabulo32/command_string.h"
#include "tabulo32/conversions.h"
#include "tabulo32/header_lists.h"
#include "tabulo32/line_reader.h"
#include "tabulo32/messages.h"
#include "tabulo32/return_codes.h"
#include "tabulo32/scrambler.h"
#include "tabulo32/text_output.h"

namespace tabulo32 {

namespace {

// The plain-words line of a type letter outside the table; a zero byte (-T alone) names none.
void reportUnknownType(unsigned char type) {
  std::string option = "-T";
  if (type != 0)
    option.push_back(static_cast<char>(type));
  reportPlainFailure(option, "unknown type; the types are m, h, a, d, i and p");
}

bool isKnownType(unsigned char type) {
  return type == 'm' || type == 'h' || type == 'a' || type == 'd' || type == 'i' || type == 'p';
}

// A job that reads through the line reader and writes a text-mode output; false when the
// input could not be read.
bool runTextJob(unsigned char type, platform::File* input, TextOutput& output,
                const CallSettings& settings, int& readError) {
  auto reader = std::make_unique<LineReader>();
  bool readable = startReader(*reader, input);
  switch (type) {
    case 'm':
      writeClosingLine(output, writePlainList(*reader, output, settings));
      break;
    case 'h':
      writeClosingLine(output, writeHLayoutList(*reader, output, settings));
      break;
    case 'a':
      insertTerminators(*reader, output);
      break;
    case 'd':
      removeTerminators(*reader, output);
      break;
    case 'i':
      writeReplyTemplate(*reader, input, output, settings);
      break;
    default:
      break;
  }
  readError = reader->systemError;
  return readable && !reader->failed;
}

// Writes the job's output into the work file; kCallDone, or kOutputFailed after the message.
int writeOutput(unsigned char type, LibraryState& state, CallFiles& files, platform::File& work) {
  const CallSettings& settings = state.settings;
  platform::File* input = files.input.isOpen() ? &files.input : nullptr;
  TextOutput output(work);
  int readError = 0;
  bool readable = true;
  if (type == 'p') {
    readable = scrambleFile(input, output, state.generator);
    readError = readable ? 0 : errno;
  } else {
    readable = runTextJob(type, input, output, settings, readError);
  }
  bool written = output.flush();
  if (!readable) {
    reportMessage(Message::cannotOpenFile, settings.inputPath);
    reportSystemFailure(settings.inputPath, readError);
    return kOutputFailed;
  }
  if (!written) {
    reportFileFailure(platform::GuardError::writeFailed, settings.outputPath, output.systemError);
    return kOutputFailed;
  }
  return kCallDone;
}

// The name the work file is made from: the output's own file name.
std::string_view fileNameOf(const std::string& path) {
  std::size_t separator = platform::lastSystemSeparator(path);
  return separator == std::string::npos ? std::string_view(path)
                                        : std::string_view(path).substr(separator + 1);
}

// Writes the output aside and gives it the output's name; on failure the output stays as it
// was and the work file is gone (the Replacement abandons what it did not commit).
int replaceOutput(unsigned char type, LibraryState& state, CallFiles& files) {
  const std::string& outputPath = state.settings.outputPath;
  platform::Replacement replacement;
  platform::GuardError error =
      platform::beginReplacement(replacement, files.output, fileNameOf(files.output.realPath));
  if (error != platform::GuardError::none) {
    // The output cannot be created: the framed message, then why.
    reportMessage(Message::cannotOpenFile, outputPath);
    reportFileFailure(error, outputPath, replacement.systemError);
    return kOutputFailed;
  }
  if (int code = writeOutput(type, state, files, replacement.file); code != kCallDone)
    return code;
  error = platform::commitReplacement(replacement, files.output);
  if (error != platform::GuardError::none) {
    reportFileFailure(error, outputPath, replacement.systemError);
    return kOutputFailed;
  }
  return kCallDone;
}

}  // namespace

int runJob(LibraryState& state, CallFiles& files) {
  unsigned char type = platform::lowerAscii(state.settings.type);
  if (!isKnownType(type)) {
    reportBadType(state.settings.type);
    reportUnknownType(state.settings.type);
    return kUnknownType;
  }
  if (!files.outputNamed)
    return kCallDone;
  if (!files.input.isOpen() && files.output.exists)
    return kCallDone;
  return replaceOutput(type, state, files);
}

int runTabuloCall(LibraryState& state, const char* command) {
  std::string joined = "CmdName ";
  if (command != nullptr)
    joined.append(command, std::strlen(command));
  std::vector<std::string_view> words = splitCommand(joined);
  CallFiles files;
  std::span<const std::string_view> options(words);
  int code = parseOptions(options.subspan(1), state, files);
  if (code != kCallDone)
    return code;  // the files close with `files`
  return runJob(state, files);
}

}  // namespace tabulo32
