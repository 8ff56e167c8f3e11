// Fuzzes the command-string parser and every job on arbitrary log bytes.
//
// The data is a command string, a zero byte, then the input log. Options naming files (-I,
// -O) are dropped from the command so that the fuzzer never writes outside its own two files;
// the input and output are always the fuzzer's.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/filesystem.h"
#include "tabulo32/command_string.h"
#include "tabulo32/tabulo_call.h"

namespace {

std::string scratchPath(const char* what) {
  return "/tmp/fuzz_tabulo32_" + std::to_string(::getpid()) + "." + what;
}

bool namesFile(std::string_view word) {
  return word.size() >= 2 && (word[1] == 'I' || word[1] == 'i' || word[1] == 'O' || word[1] == 'o');
}

// The two scratch files, removed when the fuzzer exits.
struct ScratchFiles {
  std::string input = scratchPath("in");
  std::string output = scratchPath("out");
  ~ScratchFiles() {
    platform::removeFile(input);
    platform::removeFile(output);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFiles scratch;
  const std::string& inputPath = scratch.input;
  const std::string& outputPath = scratch.output;
  const void* zero = std::memchr(data, 0, size);
  std::size_t commandLength = zero ? static_cast<const std::uint8_t*>(zero) - data : size;
  std::string joined = "CmdName ";
  joined.append(reinterpret_cast<const char*>(data), commandLength);
  std::size_t logStart = zero ? commandLength + 1 : size;

  {
    platform::File log;
    if (!log.open(inputPath, platform::OpenMode::CreateTruncate))
      return 0;
    log.writeAll(std::span(data + logStart, size - logStart));
  }

  std::vector<std::string_view> words = tabulo32::splitCommand(joined);
  std::vector<std::string_view> options;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!namesFile(words[i]))
      options.push_back(words[i]);
  }
  // A fresh state each time keeps runs reproducible; -U and -T still come from the data.
  tabulo32::LibraryState state;
  tabulo32::CallFiles files;
  if (tabulo32::parseOptions(options, state, files) != 0)
    return 0;
  state.settings.inputPath = inputPath;
  if (!files.input.open(inputPath, platform::OpenMode::Read) ||
      !tabulo32::guardOutput(outputPath, state.settings, files, {}))
    return 0;
  tabulo32::runJob(state, files);
  return 0;
}
