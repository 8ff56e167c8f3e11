// Tokenising the command string and applying its options to the settings.
#include "tabulo32/command_string.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/ascii.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "tabulo32/decimal.h"
#include "tabulo32/messages.h"
#include "tabulo32/return_codes.h"

namespace tabulo32 {

namespace {

std::int32_t numberOf(std::string_view text) {
  return parseLong(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// a + b as a 32-bit setting, held at the limits instead of wrapping.
std::int32_t clampedSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = a + b;
  sum = std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(sum);
}

// An input that cannot be opened is reported and the call goes on without it. One that is no
// regular file (a FIFO would block, a device never ends) is refused the same way, with the
// reason.
void openInput(std::string_view path, CallSettings& settings, CallFiles& files) {
  settings.inputPath.assign(path);
  int systemError = 0;
  platform::GuardError error =
      platform::openRegularInput(files.input, settings.inputPath, &systemError);
  if (error == platform::GuardError::none)
    return;
  reportMessage(Message::cannotOpenFile, path);
  if (error == platform::GuardError::notRegular)
    reportFileFailure(error, settings.inputPath, systemError);
  else
    reportSystemFailure(settings.inputPath, systemError);
}

// True when -I of this call names the guarded output: writing it would replace the log that
// the job reads.
bool namesAnInput(const platform::GuardedFile& output, std::span<const std::string_view> options) {
  for (std::string_view option : options) {
    if (option.size() < 2 || option[0] != '-' ||
        platform::upperAscii(static_cast<unsigned char>(option[1])) != 'I')
      continue;
    if (platform::namesGuardedFile(std::string(option.substr(2)), output))
      return true;
  }
  return false;
}

// Whether a path ends with a separator (it then names a directory, not a file); a trail byte
// 0x5C of a double-byte character on Windows is no separator.
bool endsWithSeparator(std::string_view path) {
  std::size_t separator = platform::lastSystemSeparator(path);
  return separator != std::string_view::npos && separator + 1 == path.size();
}

// Whether a missing output can come into being: it has a name, in a directory that exists.
bool canBeCreated(const platform::GuardedFile& output) {
  const std::string& path = output.realPath;
  return !path.empty() && !endsWithSeparator(path) &&
         platform::isDirectory(platform::directoryOf(path));
}

// Says in plain words why -O cannot take its file: the output is the call's own input, or a
// missing output cannot be created (no name, a directory's name, no such directory).
void reportUnusableOutput(std::string_view path, const platform::GuardedFile& output) {
  const std::string& realPath = output.realPath;
  if (output.exists)
    reportPlainFailure(path, "is the input of this call; refused, the file is kept");
  else if (path.empty() || realPath.empty())
    reportPlainFailure("-O", "no file named");
  else if (endsWithSeparator(realPath))
    reportSystemFailure(path, EISDIR);
  else
    reportSystemFailure(path,
                        platform::pathExists(platform::directoryOf(realPath)) ? ENOTDIR : ENOENT);
}

}  // namespace

bool guardOutput(std::string_view path, CallSettings& settings, CallFiles& files,
                 std::span<const std::string_view> options) {
  settings.outputPath.assign(path);
  files.outputNamed = false;
  platform::GuardOptions guardOptions;
  guardOptions.use = platform::GuardUse::Replace;
  guardOptions.mayBeMissing = true;
  platform::GuardError error = platform::guardFile(files.output, settings.outputPath, guardOptions);
  if (error != platform::GuardError::none) {
    reportMessage(Message::cannotOpenFile, path);
    reportFileFailure(error, settings.outputPath, files.output.systemError);
    return false;
  }
  bool usable =
      files.output.exists ? !namesAnInput(files.output, options) : canBeCreated(files.output);
  if (!usable) {
    reportMessage(Message::cannotOpenFile, path);
    reportUnusableOutput(path, files.output);
    platform::releaseGuard(files.output);
    return false;
  }
  files.outputNamed = true;
  return true;
}

namespace {

// -T c[n]: the type letter, and from the rest of the word the quote character's code.
void setType(std::string_view tail, CallSettings& settings) {
  settings.type = tail.empty() ? 0 : static_cast<unsigned char>(tail[0]);
  if (tail.size() > 1)
    settings.quoteCharacter = static_cast<unsigned char>(numberOf(tail.substr(1)) & 0xFF);
}

// One option; kCallDone, or its failure code.
int applyOption(std::string_view option, LibraryState& state, CallFiles& files,
                std::span<const std::string_view> options) {
  if (option.empty() || option[0] != '-') {
    reportMessage(Message::notAnOption, option);
    reportPlainFailure(option, "not an option; each option begins with \"-\"");
    return kNotAnOption;
  }
  CallSettings& settings = state.settings;
  unsigned char letter =
      option.size() > 1 ? platform::upperAscii(static_cast<unsigned char>(option[1])) : 0;
  std::string_view tail = option.size() > 2 ? option.substr(2) : std::string_view();
  switch (letter) {
    case 'I':
      openInput(tail, settings, files);
      return kCallDone;
    case 'O':
      return guardOutput(tail, settings, files, options) ? kCallDone : kOutputFailed;
    case 'T':
      setType(tail, settings);
      return kCallDone;
    case 'S':
      settings.firstNumber = numberOf(tail);
      return kCallDone;
    case 'E':
      settings.lastNumber = numberOf(tail);
      settings.count = clampedSum(std::int64_t{settings.lastNumber} - settings.firstNumber, 1);
      return kCallDone;
    case 'C':
      settings.count = numberOf(tail);
      settings.lastNumber = clampedSum(std::int64_t{settings.firstNumber} + settings.count, -1);
      return kCallDone;
    case 'P':
      settings.markLimit = numberOf(tail);
      return kCallDone;
    case 'F':
      settings.quoteOffset = numberOf(tail);
      return kCallDone;
    case 'U':
      state.generator.next = static_cast<std::uint32_t>(numberOf(tail));
      return kCallDone;
    case 'M':
      return kCallDone;
    default:
      reportMessage(Message::unknownOption, option);
      reportPlainFailure(option, "unknown option");
      return kUnknownOption;
  }
}

}  // namespace

std::vector<std::string_view> splitCommand(std::string_view joined) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < joined.size()) {
    if (joined[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = joined.find(' ', at);
    if (end == std::string_view::npos)
      end = joined.size();
    words.push_back(joined.substr(at, end - at));
    at = end;
  }
  return words;
}

int parseOptions(std::span<const std::string_view> options, LibraryState& state, CallFiles& files) {
  for (std::string_view option : options) {
    int code = applyOption(option, state, files, options);
    if (code != kCallDone)
      return code;
  }
  return kCallDone;
}

}  // namespace tabulo32
