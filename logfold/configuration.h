// The configuration file of logfold: per-log and per-directory thresholds, one entry a line
// (KEY=VALUE, keys ALL, DIR\, NAME and DIR\NAME), read for an aging run without threshold
// arguments and written or printed one entry at a time by -W, -WD, -R and -RD.
//
// -W and -WD replace the file the safe way: it is guarded (locked, refused when it is no
// regular file) from before it is read, the new content is built in a work file named after
// the ".BAK" file beside it, flushed to the disk and renamed over the configuration file (at
// the target of a symbolic link, with the old file's permissions); a failure on the way leaves
// the old file as it was.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "logfold/config_location.h"
#include "logfold/log_paths.h"
#include "logfold/log_reader.h"
#include "logfold/output_buffer.h"
#include "logfold/thresholds.h"

// The longest value an entry may hold; a longer one is refused rather than cut, since a cut
// could fall inside an item and change its number.
inline constexpr std::size_t kLongestValue = 99;

// The ".BAK" name of the configuration file: its name with ".BAK"; the new configuration is
// built in a work file of the run that starts with this name's file part.
std::string backupFilePath(const std::string& configPath);

// What a configuration line is for a key (an entry path, a name, or "ALL").
enum KeyMatch : int {
  kNoKeyMatch = -1,
  kDirectoryKey = 0,         // a DIR\ line of the key's directory
  kNameKey = 1,              // a line of a key without "\": a name, or ALL
  kDirectoryAndNameKey = 3,  // a DIR\NAME line of the key
};

// Matches a configuration line against key. valueOffset receives the offset just past the "="
// (0 on kNoKeyMatch). Line and key are compared a Shift-JIS character at a time: ASCII case is
// ignored in single-byte characters only, and a trail byte is neither a letter nor a "\" (see
// shift_jis.h).
KeyMatch matchConfigKey(std::string_view line, std::string_view key, std::size_t& valueOffset);

// Fills thresholds from the line that fits the log best. False after reporting
// "non .CFGfile err", "non ALLfile err" or "input err". Every failure also names the file and
// the reason on standard error, with a word on LOGFOLD_CFG.
bool readConfigThresholds(const ConfigLocation& config, const LogPathParts& paths,
                          ThresholdSet& thresholds);

// -W (1) and -WD (0) write the entry of the log or its directory with values; -R (3) and
// -RD (2) print it. False after "未設定" when there is nothing to print, or after an error, each
// with its line on standard error. -W and -WD create the user's configuration directory when
// the file is to live there.
bool configEntry(const ConfigLocation& config, const LogPathParts& paths, int switchValue,
                 std::span<const std::string> values);

// Copies the line at the read position to out (copy) or steps over it; nothing to do when
// nothing is left. False on a read or write failure.
bool copyConfigLine(LogReader& reader, OutputBuffer* out, bool copy);

// Puts text, then separator (CR LF when separator is 0).
bool putField(OutputBuffer& out, std::string_view text, char separator);
