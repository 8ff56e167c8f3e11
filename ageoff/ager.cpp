// The run flow of the ager.
#include "ageoff/ager.h"

#include <algorithm>
#include <string>

#include "ageoff/counting_pass.h"
#include "ageoff/dates.h"
#include "ageoff/message_copy.h"
#include "ageoff/messages.h"
#include "ageoff/settings.h"
#include "ageoff/templates.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace ageoff {

namespace {

constexpr std::size_t kWriteBufferBytes = 256 * 1024;
constexpr std::int64_t kShortLogBytes = 40;

struct OutputFile {
  platform::File file;
  platform::BufferedWriter writer{file, kWriteBufferBytes};
};

// Everything written reaches the disk before the file is closed; false on any failure.
bool finishOutput(OutputFile& output) {
  bool flushed = output.writer.flush();
  bool synced = flushed && output.file.sync();
  bool closed = output.file.close();
  return flushed && synced && closed;
}

// The log, the archive and the work file must be three files: appending to the log itself, or
// creating the work file over the archive or the log (through a link, say), would destroy
// messages.
bool filesAreDistinct(const RunSettings& settings, const std::string& temporaryPath) {
  return settings.logPath != settings.archivePath &&
         !platform::isSameFile(settings.logPath, settings.archivePath) &&
         temporaryPath != settings.archivePath &&
         !platform::isSameFile(temporaryPath, settings.archivePath) &&
         !platform::isSameFile(temporaryPath, settings.logPath);
}

bool openLogForReading(LogReader& log, const std::string& path) {
  return !platform::isDirectory(path) && openLog(log, path);
}

bool copyOneMessage(Layout layout, Line& line, LogReader& log, platform::BufferedWriter& out) {
  switch (layout) {
    case Layout::plain:
      return copyPlainMessage(line, log, out);
    case Layout::h:
      return copyHMessage(line, log, out);
    case Layout::m:
      return copyMMessage(line, log, out);
  }
  return true;
}

bool startsMessage(Layout layout, std::span<const unsigned char> line) {
  switch (layout) {
    case Layout::plain:
      return isPlainStart(line);
    case Layout::h:
      return isHHeader(line);
    case Layout::m:
      return classifyMHeader(line) != MHeader::none;
  }
  return true;
}

bool moveMessages(Layout layout, std::int64_t toMove, Line& line, LogReader& log,
                  platform::BufferedWriter& archive) {
  bool failed = layout == Layout::h && writeText(archive, kBlankLine);
  for (std::int64_t moved = 0; moved < toMove && !failed; ++moved)
    failed = copyOneMessage(layout, line, log, archive);
  // When the log ended inside the last moved message, a last line without a line end is still
  // in the current line: it is that message's text, not the start of one that stays, so it goes
  // to the archive with the message instead of standing alone in the rewritten log.
  if (!failed && layout != Layout::plain && toMove > 0 && log.endFlag &&
      !startsMessage(layout, line.view())) {
    failed = writeUnterminatedLine(archive, line);
    line.clear();
  }
  return failed;
}

// The rewritten log: the head the layout asks for, the current line, then every remaining
// line unchanged (copied as the bytes they are).
bool writeRemainingLog(Layout layout, Line& line, LogReader& log, platform::BufferedWriter& out) {
  bool failed = false;
  switch (layout) {
    case Layout::plain:
      failed = beginPlainRest(line, log, out);
      break;
    case Layout::h:
      failed = copyHRest(line, log, out);
      break;
    case Layout::m:
      failed = writeText(out, kBlankLine);
      break;
  }
  failed = writeLine(out, line) || failed;
  line.clear();
  return copyRemainingBytes(log, out) || failed;
}

// Whether a (short) rewritten log still holds the start of a message. A file that cannot be
// read back counts as holding one, so that it is kept.
bool holdsMessage(Layout layout, const std::string& path) {
  LogReader reader;
  if (!openLog(reader, path))
    return true;
  Line line;
  do {
    readLine(reader, line);
    if (startsMessage(layout, line.view()))
      return true;
  } while (!reader.endFlag);
  return reader.readFailed;
}

int reportWriteFailure(const std::string& path) {
  printMessage(kWriteErrorText, path);
  return kExitInputOutput;
}

int reportReadFailure(const std::string& path) {
  printMessage(kReadErrorText, path);
  return kExitInputOutput;
}

// After a failure the log is still the old file and holds every message: what this run
// appended to the archive is taken off again, so that the archive is as it was and a later
// run does not append the same messages a second time.
void takeBackFromArchive(const std::string& archivePath, std::int64_t originalLength) {
  platform::File archive;
  if (!archive.open(archivePath, platform::OpenMode::Append))
    return;
  if (archive.truncate(originalLength))
    archive.sync();
  archive.close();
}

// Appends the messages to move to the archive and syncs it. Returns the exit status of a
// failure, or kExitDone with archiveLength holding the archive's length before the run.
int moveToArchive(const RunSettings& settings, std::int64_t toMove, Line& line, LogReader& log,
                  std::int64_t& archiveLength) {
  OutputFile archive;
  if (!archive.file.open(settings.archivePath, platform::OpenMode::Append)) {
    printMessage(kOpenErrorText);
    return kExitUsageOrOpen;
  }
  archiveLength = archive.file.size();
  bool failed = archiveLength < 0;
  failed = failed || moveMessages(settings.layout, toMove, line, log, archive.writer);
  failed = !finishOutput(archive) || failed;
  if (failed || log.readFailed) {
    if (archiveLength >= 0)
      takeBackFromArchive(settings.archivePath, archiveLength);
    return failed ? reportWriteFailure(settings.archivePath) : reportReadFailure(settings.logPath);
  }
  return kExitDone;
}

// Writes the work file and gives it the log's name. The archive is already synced.
int rewriteLog(const RunSettings& settings, const std::string& temporaryPath, Line& line,
               LogReader& log) {
  OutputFile work;
  if (!work.file.open(temporaryPath, platform::OpenMode::CreateTruncate))
    return reportWriteFailure(temporaryPath);
  bool failed = writeRemainingLog(settings.layout, line, log, work.writer);
  std::int64_t written = static_cast<std::int64_t>(work.writer.written());
  failed = !finishOutput(work) || failed;
  if (failed || log.readFailed) {
    platform::removeFile(temporaryPath);
    return failed ? reportWriteFailure(temporaryPath) : reportReadFailure(settings.logPath);
  }
  log.file.close();
  // A short file that holds no message is not kept as a log; one that still holds a message
  // stays, however short.
  bool dropLog = written < kShortLogBytes && !holdsMessage(settings.layout, temporaryPath);
  if (!platform::replaceFile(temporaryPath, settings.logPath)) {
    platform::removeFile(temporaryPath);
    return reportWriteFailure(settings.logPath);
  }
  if (dropLog)
    platform::removeFile(settings.logPath);
  return kExitDone;
}

// The counting pass over the whole log. Returns the exit status of a failure, or kExitDone.
int countLog(const RunSettings& settings, MessageCount& count) {
  LogReader log;
  if (!openLogForReading(log, settings.logPath)) {
    printMessage(kOpenErrorText);
    return kExitUsageOrOpen;
  }
  PassageState passages;
  passages.archiveDirectory = archiveDirectoryOf(settings.archivePath);
  count = countMessages(log, settings, passages);
  if (log.readFailed)
    return reportReadFailure(settings.logPath);
  if (passages.writeFailed)
    return reportWriteFailure(passages.failedPath);
  return kExitDone;
}

int ageLog(const RunSettings& settings) {
  std::string temporaryPath = temporaryPathFor(settings.logPath);
  if (!filesAreDistinct(settings, temporaryPath)) {
    printMessage(kSameFileErrorText);
    return kExitUsageOrOpen;
  }
  MessageCount count;
  if (int status = countLog(settings, count); status != kExitDone)
    return status;

  // The keep count is never below 0, so no more messages are moved than the log holds.
  std::int64_t keepCount = std::max<std::int64_t>(settings.keepCount, 0);
  std::int64_t keep = std::min(keepCount, count.messages - count.oldRun);
  if (keep >= count.messages && count.messages != 0)
    return kExitDone;
  std::int64_t toMove = count.messages - keep;

  Line line;
  line.clear();
  LogReader log;
  if (!openLogForReading(log, settings.logPath)) {
    printMessage(kOpenErrorText);
    return kExitUsageOrOpen;
  }
  std::int64_t archiveLength = 0;
  if (int status = moveToArchive(settings, toMove, line, log, archiveLength); status != kExitDone)
    return status;
  int status = rewriteLog(settings, temporaryPath, line, log);
  if (status != kExitDone)
    takeBackFromArchive(settings.archivePath, archiveLength);
  return status;
}

}  // namespace

int runAgeoff(std::span<const std::string_view> arguments, std::int64_t today) {
  if (arguments.size() < 2) {
    printMessage(kUsageText);
    return kExitUsageOrOpen;
  }
  RunSettings settings;
  settings.logPath = std::string(arguments[0]);
  settings.archivePath = std::string(arguments[1]);
  readOptions(arguments.subspan(2), today, settings);
  return ageLog(settings);
}

std::int64_t todayDayNumber() {
  platform::CalendarDate date = platform::today();
  return dayNumber(date.year % 100, date.month, date.day);
}

}  // namespace ageoff
