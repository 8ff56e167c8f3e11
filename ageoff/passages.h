// Saving the marked passages of plain-layout messages to ".NPB" files beside the archive.
//
// A passage runs from ESC "&6A" to ESC "&6@" and may span lines and messages. Its file is
// named by the block number of its message, the message key and ".NPB". The key comes from
// the log, so bytes that could leave the archive's directory or put control bytes into a
// name ("/", "\", "..", a dot that would meet the one of ".NPB", NUL and other control bytes)
// are replaced by "_". An existing file is
// never changed: its passage is skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ageoff/line.h"
#include "ageoff/log_reader.h"
#include "platform/file.h"

namespace ageoff {

inline constexpr std::string_view kPassageStart = "\x1b&6A";
inline constexpr std::string_view kPassageEnd = "\x1b&6@";
inline constexpr char kNameReplacement = '_';

struct PassageState {
  std::string archiveDirectory;  // prefix of every passage file's path
  bool open = false;
  platform::File file;
  std::string path;          // the open passage's file
  bool writeFailed = false;  // a passage file could not be written; it has been removed
  std::string failedPath;
};

// The file name (without directory) of a passage: block number modulo 256 in decimal, the
// key with unsafe bytes replaced, ".NPB".
std::string passageFileName(std::int64_t blockNumber, const MessageKey& key);

// Passes one body line through the extraction.
void extractPassage(PassageState& state, std::span<const unsigned char> line,
                    std::int64_t blockNumber, const MessageKey& key);

// Closes a passage still open at the end of the log.
void finishPassages(PassageState& state);

}  // namespace ageoff
