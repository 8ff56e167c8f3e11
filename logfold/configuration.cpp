// Reading, matching, printing and writing configuration entries.
#include "logfold/configuration.h"

#include <algorithm>
#include <cerrno>

#include "logfold/log_copy.h"
#include "logfold/messages.h"
#include "logfold/rewrite_guards.h"
#include "logfold/shift_jis.h"
#include "platform/ascii.h"
#include "platform/failure_report.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace {

// How far the start of a line agrees with a key, a character at a time: a single-byte
// character with ASCII case ignored, a double-byte one byte for byte (its trail byte is no
// letter). Only a single-byte "\" counts as the separator of DIR\NAME; the trail byte 5C of
// 表 is none.
struct KeyAgreement {
  std::size_t length = 0;          // bytes of the key (and of the line) that agreed
  bool backslash = false;          // a "\" was among them
  bool endsWithBackslash = false;  // the last character that agreed was "\"
};

bool charactersAgree(std::string_view text, std::string_view key, std::size_t at,
                     std::size_t length) {
  if (at + length > text.size())
    return false;
  if (length == 2)
    return text.substr(at, 2) == key.substr(at, 2);
  return platform::upperAscii(text[at]) == platform::upperAscii(key[at]);
}

KeyAgreement agreeWithKey(std::string_view text, std::string_view key) {
  KeyAgreement agreement;
  while (agreement.length < key.size()) {
    const std::size_t length = characterLength(key, agreement.length);
    if (!charactersAgree(text, key, agreement.length, length))
      break;
    agreement.endsWithBackslash = length == 1 && key[agreement.length] == '\\';
    agreement.backslash = agreement.backslash || agreement.endsWithBackslash;
    agreement.length += length;
  }
  return agreement;
}

// 未設定 (not set)
constexpr std::string_view kNotSet = "\x96\xa2\x90\xdd\x92\xe8";

// Keeps a good part of the window ahead of a line start, so that a key of any sensible
// length is seen whole.
constexpr std::size_t kLineAhead = kWindowSize / 2;

// False on a read failure.
bool prepareLine(LogReader& reader) {
  std::string_view rest = currentLine(reader);
  if (rest.size() < kLineAhead && static_cast<std::int64_t>(rest.size()) < bytesToEnd(reader))
    return refill(reader);
  return true;
}

// The line at the read position up to its line end (or as much of it as the window holds).
std::string_view lineAt(const LogReader& reader) {
  std::string_view rest = currentLine(reader);
  return rest.substr(0, rest.find_first_of("\r\n"));
}

// Whether the line at the read position ends within the window.
bool lineEndsInWindow(const LogReader& reader) {
  std::string_view rest = currentLine(reader);
  return rest.find_first_of("\r\n") != std::string_view::npos ||
         static_cast<std::int64_t>(rest.size()) >= bytesToEnd(reader);
}

// How well a line fits the log when thresholds are read: the first line of the highest
// priority wins.
enum Priority : int {
  kNoPriority = 0,
  kAllPriority = 1,               // ALL
  kDirectoryPriority = 2,         // DIR\ of the log's directory
  kNamePriority = 3,              // the log's name
  kDirectoryAndNamePriority = 4,  // DIR\NAME of the log
};

struct Candidate {
  Priority best = kNoPriority;
  std::string value;  // at most kLongestValue + 1 bytes are kept
  bool tooLong = false;
};

// The priority a line has for the log when it beats best, else kNoPriority.
Priority priorityOf(std::string_view line, const LogPathParts& paths, Priority best,
                    std::size_t& valueOffset) {
  if (matchConfigKey(line, "ALL", valueOffset) == kNameKey && best < kAllPriority)
    return kAllPriority;
  KeyMatch match = matchConfigKey(line, paths.entryPath, valueOffset);
  if (match == kDirectoryAndNameKey && best < kDirectoryAndNamePriority)
    return kDirectoryAndNamePriority;
  if (match == kDirectoryKey && best < kDirectoryPriority)
    return kDirectoryPriority;
  if (match == kNameKey && best < kNamePriority)
    return kNamePriority;
  if (match == kNoKeyMatch && matchConfigKey(line, paths.name, valueOffset) == kNameKey &&
      best < kNamePriority)
    return kNamePriority;
  return kNoPriority;
}

// Reads the file to its end for the line that fits the log best; false on a read failure.
bool findBestLine(LogReader& reader, const LogPathParts& paths, Candidate& candidate) {
  while (!atEndOfLog(reader)) {
    if (!prepareLine(reader))
      return false;
    std::string_view line = lineAt(reader);
    std::size_t valueOffset = 0;
    Priority priority = priorityOf(line, paths, candidate.best, valueOffset);
    if (priority != kNoPriority) {
      std::string_view value = line.substr(std::min(valueOffset, line.size()));
      candidate.best = priority;
      candidate.tooLong = value.size() > kLongestValue || !lineEndsInWindow(reader);
      candidate.value = std::string(value.substr(0, kLongestValue + 1));
    }
    if (!nextLine(reader))
      return false;
  }
  return true;
}

// Writes "logfold: <configuration file>: <reason> <hint on LOGFOLD_CFG>" on standard error.
void reportConfigProblem(const ConfigLocation& config, std::string_view reason,
                         bool missing = false) {
  std::string words(reason);
  words += ' ';
  words += configHint(config, missing);
  platform::reportFailure("logfold", config.path, words);
}

// The same for a refusal of the safe-rewrite facility.
void reportConfigGuardFailure(const ConfigLocation& config, platform::GuardError error,
                              int systemError) {
  reportConfigProblem(config, platform::guardReason(error, systemError));
}

// There is no configuration file to use at all: says where it was looked for.
void reportNoConfiguration(const ConfigLocation& config) {
  platform::reportFailure("logfold", config.besidePath, noConfigReason());
}

// Fills thresholds from the items of value, up to the first text that is no item. False after
// reporting "input err" when an item breaks the style of the list.
bool parseValue(const ConfigLocation& config, std::string_view value, ThresholdSet& thresholds) {
  ItemStyle style = ItemStyle::Undecided;
  std::size_t offset = 0;
  for (int position = 1;; ++position) {
    switch (parseThresholdItem(value, offset, position, style, thresholds, offset)) {
      case ItemFound::item:
        break;
      case ItemFound::noItem:
        return true;
      case ItemFound::styleBroken:
        reportConfigProblem(config, "the value \"" + std::string(value) +
                                        "\" mixes items with a letter (S100K) and bare numbers");
        reportError(kInputError);
        return false;
    }
  }
}

// The key -W writes: the entry path up to the "." of its name, its single-byte letters in
// capitals; for -WD only the directory and its "\" (the first single-byte one: a directory
// named 表, 95 5C, keeps its whole name).
std::string entryKey(const LogPathParts& paths, bool directoryOnly) {
  std::string_view path = paths.entryPath;
  std::size_t backslash = findSingleByte(path, '\\');
  if (directoryOnly && backslash != std::string_view::npos) {
    path = path.substr(0, backslash + 1);
  } else {
    std::size_t nameStart = backslash == std::string_view::npos ? 0 : backslash + 1;
    path = path.substr(0, findSingleByte(path, '.', nameStart));
  }
  return upperCaseSingleBytes(path);
}

std::string joinedValues(std::span<const std::string> values) {
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      joined += ',';
    joined += values[i];
  }
  return joined;
}

bool isEntryOfSwitch(KeyMatch result, int switchValue) {
  return isDirectoryEntrySwitch(switchValue) ? result == kDirectoryKey
                                             : result == kNameKey || result == kDirectoryAndNameKey;
}

// Walks the lines before the entry (copying them to out when out is set); entry receives the
// entry's match result, or kNoKeyMatch when the file has no entry (also when there is no file
// to read). False on a read or write failure. The reader is left at the entry's line.
bool walkToEntry(LogReader* reader, const LogPathParts& paths, int switchValue, OutputBuffer* out,
                 KeyMatch& entry) {
  entry = kNoKeyMatch;
  if (reader == nullptr)
    return true;
  while (!atEndOfLog(*reader)) {
    if (!prepareLine(*reader))
      return false;
    std::size_t valueOffset = 0;
    KeyMatch result = matchConfigKey(lineAt(*reader), paths.entryPath, valueOffset);
    if (isEntryOfSwitch(result, switchValue)) {
      entry = result;
      return true;
    }
    if (!copyConfigLine(*reader, out, out != nullptr))
      return false;
  }
  return true;
}

// Prints 未設定 ("not set", the answer when there is no entry).
void printNotSet() {
  std::string line(kNotSet);
  line += kLineEnd;
  printText(line);
}

// Prints the value of the entry at the read position on standard output. False after
// reporting a read failure or a value that could not be written.
bool printValue(const ConfigLocation& config, LogReader& reader, const LogPathParts& paths) {
  std::size_t valueOffset = 0;
  matchConfigKey(lineAt(reader), paths.entryPath, valueOffset);
  if (!advance(reader, valueOffset)) {
    reportReadFailure(config.path, errno);
    return false;
  }
  platform::File standardOutput = platform::File::borrow(1);
  OutputBuffer out(standardOutput);
  if (copyLine(reader, out) && flushOutput(out))
    return true;
  if (out.failed)
    reportUnwrittenOutput("the value", errno);
  else
    reportReadFailure(config.path, errno);
  return false;
}

// -R and -RD: prints the entry's value, or 未設定 when there is none (a failure of the run).
// False after reporting.
bool printEntry(const ConfigLocation& config, LogReader* reader, const LogPathParts& paths,
                int switchValue) {
  KeyMatch entry = kNoKeyMatch;
  if (!walkToEntry(reader, paths, switchValue, nullptr, entry)) {
    reportReadFailure(config.path, errno);
    return false;
  }
  if (entry == kNoKeyMatch) {
    if (reader != nullptr)
      reportConfigProblem(config,
                          "no entry " + entryKey(paths, isDirectoryEntrySwitch(switchValue)) +
                              "= (logfold -W" + (isDirectoryEntrySwitch(switchValue) ? "D" : "") +
                              " writes one)");
    printNotSet();
    return false;
  }
  return printValue(config, *reader, paths);
}

// Copies the lines after a replaced entry, leaving out the further lines of the same kind;
// false on a read or write failure.
bool copyRest(LogReader& reader, const LogPathParts& paths, KeyMatch replacedResult,
              OutputBuffer& out) {
  while (!atEndOfLog(reader)) {
    if (!prepareLine(reader))
      return false;
    std::size_t valueOffset = 0;
    bool sameKind = matchConfigKey(lineAt(reader), paths.entryPath, valueOffset) == replacedResult;
    if (!copyConfigLine(reader, &out, !sameKind))
      return false;
  }
  return true;
}

// Builds the new configuration into the ".BAK" file; false on a read or write failure.
bool buildNewConfiguration(LogReader* reader, const LogPathParts& paths, int switchValue,
                           const std::string& value, OutputBuffer& out) {
  KeyMatch entry = kNoKeyMatch;
  if (!walkToEntry(reader, paths, switchValue, &out, entry))
    return false;
  const bool replacing = entry != kNoKeyMatch;
  if (replacing && !copyConfigLine(*reader, nullptr, false))
    return false;
  putField(out, entryKey(paths, isDirectoryEntrySwitch(switchValue)), '=');
  putField(out, value, 0);
  if (replacing && !copyRest(*reader, paths, entry, out))
    return false;
  return flushOutput(out);
}

// Guards the configuration file for its replacement; a missing one is written for the first
// time. False after reporting the reason and ".CFGopenfile err".
bool guardConfiguration(platform::GuardedFile& config, const ConfigLocation& location) {
  platform::GuardOptions options;
  options.use = platform::GuardUse::Replace;
  options.mayBeMissing = true;
  platform::GuardError error = platform::guardFile(config, location.path, options);
  if (error == platform::GuardError::none)
    return true;
  reportConfigGuardFailure(location, error, config.systemError);
  reportError(kConfigOpenFileError);
  return false;
}

// The name the new configuration is built under: the ".BAK" name's file part, which the
// facility makes unique to the run beside the file's real location.
std::string backupStem(const std::string& configPath) {
  std::string backup = backupFilePath(configPath);
  std::size_t separator = platform::lastSystemSeparator(backup);
  return separator == std::string::npos ? backup : backup.substr(separator + 1);
}

// Builds the new configuration beside the old one and gives it the file's name. False after
// reporting; the old file is then as it was.
bool replaceConfiguration(platform::GuardedFile& config, const ConfigLocation& location,
                          LogReader* reader, const LogPathParts& paths, int switchValue,
                          const std::string& value) {
  platform::Replacement work;
  platform::GuardError error = platform::beginReplacement(work, config, backupStem(config.path));
  if (error != platform::GuardError::none) {
    std::string reason = "the work file to replace it cannot be created: " +
                         platform::systemReason(work.systemError) + "; the file is as it was";
    reportConfigProblem(location, reason);
    reportError(kConfigOpenFileError);
    return false;
  }
  OutputBuffer out(work.file);
  bool built = buildNewConfiguration(reader, paths, switchValue, value, out);
  const int systemError = errno;
  if (reader != nullptr)
    closeLog(*reader);
  if (!built) {
    if (out.failed)
      reportConfigGuardFailure(location, platform::GuardError::writeFailed, systemError);
    else
      reportReadFailure(config.path, systemError);
    platform::abandonReplacement(work);
    reportError(kConfigOpenFileError);
    return false;
  }
  error = platform::commitReplacement(work, config);
  if (error != platform::GuardError::none) {
    reportConfigGuardFailure(location, error, work.systemError);
    reportError(kConfigOpenFileError);
    return false;
  }
  return true;
}

// Makes the user's configuration directory when the file is to live there. False after
// reporting the reason and ".CFGopenfile err".
bool prepareConfigDirectory(const ConfigLocation& location) {
  int reason = 0;
  if (createConfigDirectory(location, reason))
    return true;
  std::string words =
      "cannot be created: " + platform::systemReason(reason) + " " + configHint(location, false);
  platform::reportFailure("logfold", location.directory, words);
  reportError(kConfigOpenFileError);
  return false;
}

// -W and -WD: the configuration file is guarded from before it is read until the new one has
// taken its name. False after reporting.
bool writeEntry(const ConfigLocation& location, const LogPathParts& paths, int switchValue,
                const std::string& value) {
  if (!prepareConfigDirectory(location))
    return false;
  platform::GuardedFile config;
  if (!guardConfiguration(config, location))
    return false;
  LogReader reader;
  if (config.exists && !openGuardedForReading(config, reader)) {
    reportConfigGuardFailure(location, platform::GuardError::cannotOpen, errno);
    reportError(kConfigOpenFileError);
    return false;
  }
  return replaceConfiguration(config, location, config.exists ? &reader : nullptr, paths,
                              switchValue, value);
}

}  // namespace

std::string backupFilePath(const std::string& configPath) {
  return makeFileName(configPath, ".BAK");
}

KeyMatch matchConfigKey(std::string_view line, std::string_view key, std::size_t& valueOffset) {
  valueOffset = 0;
  if (!line.empty() && line[0] == '*')
    return kNoKeyMatch;
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const KeyAgreement agreement = agreeWithKey(line.substr(i), key);
  i += agreement.length;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || line[i] != '=')
    return kNoKeyMatch;
  std::size_t value = i + 1;
  const std::size_t agreed = agreement.length;
  KeyMatch result = kNoKeyMatch;
  // A "." starts the extension, which the line may leave out; a "." of a directory name
  // (a "\" follows it in the key) does not.
  bool atExtension = agreed < key.size() && key[agreed] == '.' &&
                     findSingleByte(key, '\\', agreed) == std::string_view::npos;
  if (agreed == key.size() || atExtension)
    result = agreement.backslash ? kDirectoryAndNameKey : kNameKey;
  else if (agreement.endsWithBackslash)
    result = kDirectoryKey;
  if (result != kNoKeyMatch)
    valueOffset = value;
  return result;
}

bool readConfigThresholds(const ConfigLocation& config, const LogPathParts& paths,
                          ThresholdSet& thresholds) {
  if (config.source == ConfigSource::none) {
    reportNoConfiguration(config);
    reportError(kNoConfigFileError);
    return false;
  }
  LogReader reader;
  OpenFailure failure;
  if (!openForReading(config.path, reader, &failure)) {
    reportConfigProblem(config, failure.reason, failure.missing);
    reportError(kNoConfigFileError);
    return false;
  }
  Candidate candidate;
  const bool read = findBestLine(reader, paths, candidate);
  const int systemError = errno;
  closeLog(reader);
  if (!read) {
    reportReadFailure(config.path, systemError);
    reportError(kNoConfigFileError);
    return false;
  }
  if (candidate.best == kNoPriority) {
    reportConfigProblem(config, "no line applies to " + paths.entryPath +
                                    " (logfold -W writes one; an ALL= line applies to every log)");
    reportError(kNoAllFileError);
    return false;
  }
  if (candidate.tooLong) {
    reportConfigProblem(config, "the value of the line for " + paths.entryPath +
                                    " is longer than " + std::to_string(kLongestValue) + " bytes");
    reportError(kInputError);
    return false;
  }
  return parseValue(config, candidate.value, thresholds);
}

bool configEntry(const ConfigLocation& config, const LogPathParts& paths, int switchValue,
                 std::span<const std::string> values) {
  bool writing = isWritingSwitch(switchValue);
  std::string value = joinedValues(values);
  if (config.source == ConfigSource::none) {
    reportNoConfiguration(config);
    if (writing)
      reportError(kConfigOpenFileError);
    else
      printNotSet();
    return false;
  }
  if (writing) {
    if (value.size() > kLongestValue) {
      reportConfigProblem(config, "the value " + value + " is longer than " +
                                      std::to_string(kLongestValue) +
                                      " bytes; nothing was written");
      reportError(kInputError);
      return false;
    }
    return writeEntry(config, paths, switchValue, value);
  }
  LogReader reader;
  OpenFailure failure;
  bool opened = openForReading(config.path, reader, &failure);
  if (!opened)
    reportConfigProblem(config, failure.reason, failure.missing);
  bool printed = printEntry(config, opened ? &reader : nullptr, paths, switchValue);
  if (opened)
    closeLog(reader);
  return printed;
}

bool copyConfigLine(LogReader& reader, OutputBuffer* out, bool copy) {
  if (atEndOfLog(reader))
    return true;
  if (copy && out != nullptr)
    return copyLine(reader, *out);
  return skipLine(reader);
}

bool putField(OutputBuffer& out, std::string_view text, char separator) {
  putBytes(out, text);
  if (separator == 0)
    return putLineEnd(out);
  return putBytes(out, std::string_view(&separator, 1));
}
