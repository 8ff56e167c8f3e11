// Saving the marked passages of plain-layout messages to ".NPB" files beside the archive.
//
// A passage runs from ESC "&6A" to ESC "&6@" and may span lines and messages. Its file is
// named by the block number of its message, the message key and ".NPB". The key comes from
// the log, so bytes that could leave the archive's directory or put control bytes into a
// name ("/", "\", "..", a dot that would meet the one of ".NPB", NUL and other control bytes;
// on Windows also the bytes no name may hold there) are replaced by "_".
//
// An existing file is never changed, and no passage is dropped: when the name is taken (two
// logs of one directory with the same message keys, two passages of one message), the passage
// goes to the next free name made from it, 1009-2.NPB, 1009-3.NPB and so on, each created new.
// A passage that turns out to be exactly the text of one saved under its name before (the
// same log aged again, the same message captured twice) is not kept a second time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ageoff/line.h"
#include "ageoff/log_reader.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace ageoff {

inline constexpr std::string_view kPassageStart = "\x1b&6A";
inline constexpr std::string_view kPassageEnd = "\x1b&6@";
inline constexpr char kNameReplacement = '_';

// Names tried for one passage before it counts as one that cannot be saved.
inline constexpr int kMaxPassageCopies = 9999;
// Passage files a report names; beyond that it gives their number only.
inline constexpr std::size_t kListedPassages = 3;

// A passage file a dry run would create: its path, the length of its text and a hash of it.
struct PlannedPassage {
  std::string path;
  std::uint64_t bytes = 0;
  std::uint64_t hash = 0;
};

struct PassageState {
  std::string archiveDirectory;  // prefix of every passage file's path
  bool open = false;
  platform::File file;
  std::string path;       // the open passage's file
  std::string firstPath;  // the passage's own name, which its copies' names are made from
  int copy = 1;           // 1 for the passage's own name, k for the name with "-k"
  // The open passage's text so far: its length and hash.
  std::uint64_t textBytes = 0;
  std::uint64_t textHash = 0;
  // A dry run creates no file. It takes the same decisions on names and repeats as a real run,
  // against the files there are and the ones it would have created before (planned), whose
  // texts it compares by length and hash.
  bool dryRun = false;
  std::vector<PlannedPassage> planned;
  // The passages saved (or that a dry run would save), and the paths of the first few.
  std::int64_t saved = 0;
  std::vector<std::string> savedPaths;
  // A passage could not be saved (no free name, a file that could not be created or written;
  // a file begun has been removed): the path and the system's error.
  bool writeFailed = false;
  std::string failedPath;
  int failedError = 0;
};

// The file name (without directory) of a passage: block number modulo 256 in decimal, the
// key with unsafe bytes replaced, ".NPB". Under the Windows rules the bytes no Windows name
// may hold (: * ? " < > |) are unsafe too, and so is a lead byte that ends the key without its
// trail byte.
std::string passageFileName(std::int64_t blockNumber, const MessageKey& key,
                            platform::PathRules rules = platform::kPathRules);

// The name of copy k of a passage (k from 2): "-k" before the ".NPB" of its own name
// (arc/1009.NPB gives arc/1009-2.NPB); copy 1 is the name itself.
std::string passageCopyPath(const std::string& firstPath, int copy);

// Why a passage could not be saved, for standard error.
std::string passageFailureReason(int systemError);

// Passes one body line through the extraction.
void extractPassage(PassageState& state, std::span<const unsigned char> line,
                    std::int64_t blockNumber, const MessageKey& key);

// Closes a passage still open at the end of the log.
void finishPassages(PassageState& state);

}  // namespace ageoff
