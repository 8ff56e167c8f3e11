// loggen: writes a sample message log of one of the four layouts, and optionally a manifest
// of its messages' offsets, the same bytes for the same arguments.
#include <cstdio>
#include <string>

#include "generator.h"
#include "options.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void reportError(const std::string& text) {
  std::fprintf(stderr, "loggen: %s\n", text.c_str());
}

// Opens path for writing, or standard output for an empty path.
std::FILE* openOutput(const std::string& path) {
  if (path.empty())
    return stdout;
  return std::fopen(path.c_str(), "wb");
}

// Flushes and closes stream; false when any write or the close failed.
bool closeOutput(std::FILE* stream, bool failed) {
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0)
    failed = true;
  if (stream != stdout && std::fclose(stream) != 0)
    failed = true;
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  loggen::GenOptions options;
  std::string message;
  switch (loggen::parseOptions(argc, argv, options, message)) {
    case loggen::ParseResult::help:
      std::fputs(loggen::helpText(), stdout);
      return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    case loggen::ParseResult::error:
      reportError(message);
      return kExitUsage;
    case loggen::ParseResult::run:
      break;
  }

  loggen::LogWriter log;
  log.eol = loggen::eolBytes(options.eol);
  log.sink.file = openOutput(options.outPath);
  if (log.sink.file == nullptr) {
    reportError("cannot create " + options.outPath);
    return kExitFailure;
  }
  static char outputBuffer[1 << 18];
  std::setvbuf(log.sink.file, outputBuffer, _IOFBF, sizeof outputBuffer);

  loggen::IndexWriter index;
  if (!options.indexPath.empty()) {
    index.enabled = true;
    index.sink.file = std::fopen(options.indexPath.c_str(), "wb");
    if (index.sink.file == nullptr) {
      reportError("cannot create " + options.indexPath);
      closeOutput(log.sink.file, true);
      return kExitFailure;
    }
  }

  loggen::generateLog(options, log, index);

  bool ok = true;
  if (!closeOutput(log.sink.file, log.sink.failed)) {
    reportError("cannot write " + (options.outPath.empty() ? "standard output" : options.outPath));
    ok = false;
  }
  if (index.enabled && !closeOutput(index.sink.file, index.sink.failed)) {
    reportError("cannot write " + options.indexPath);
    ok = false;
  }
  return ok ? 0 : kExitFailure;
}
