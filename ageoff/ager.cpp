// The run flow of the ager.
//
// Before anything is written, one pass looks at the log with the recognisers of every layout
// (layout_survey.h) and counts its messages. Passages are saved only when the layout fits: a
// plain log that may hold one is then read once more by the counting pass, which saves them.
//
// A dry run goes the same way with the same code: the same guards and refusals, the survey, the
// counting pass (whose passages are only planned, not saved) and the moving pass into a sink
// that only counts the bytes. It stops before the archive would be created or appended to, and
// reports the plan instead of carrying it out.
//
// Every file the run changes is guarded through the safe rewrite and stays guarded to the end
// of the run: the log before the counting pass, the archive when the moving pass begins. The
// log is read twice (a plain log that holds passages three times), each time through a
// descriptor of its own; what moves is appended to the archive and synced, then the log takes
// its new version. When that fails, the archive is cut back to what it was.
#include "ageoff/ager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "ageoff/counting_pass.h"
#include "ageoff/dates.h"
#include "ageoff/layout_survey.h"
#include "ageoff/message_copy.h"
#include "ageoff/messages.h"
#include "ageoff/run_report.h"
#include "ageoff/settings.h"
#include "ageoff/templates.h"
#include "platform/failure_report.h"
#include "platform/filesystem.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"

namespace ageoff {

namespace {

constexpr std::size_t kWriteBufferBytes = 256 * 1024;
constexpr std::int64_t kShortLogBytes = 40;

using platform::GuardError;

// The files a run changes, held from the first read to the end of the run. They are let go in
// reverse order: an uncommitted work file is removed, then the archive (removed again when
// the run created it and a failure left it empty) and the log.
struct RunFiles {
  platform::GuardedFile log;
  platform::GuardedFile archive;
  platform::AppendSession append;
  platform::Replacement replacement;
};

// A refusal that means the file cannot be opened as the run needs it.
bool isOpenRefusal(GuardError error) {
  return error == GuardError::missing || error == GuardError::cannotOpen ||
         error == GuardError::notRegular;
}

// Files that cannot be taken on at all end with the status of a file that cannot be opened;
// a lock, a capture in progress, a change or a failed write end with the status of an
// input/output failure, after which a later run may succeed.
int statusOfRefusal(GuardError error) {
  return isOpenRefusal(error) || error == GuardError::hardLinked ? kExitUsageOrOpen
                                                                 : kExitInputOutput;
}

// A file the run does not take on: the fixed open error where it is one, and the reason, in
// the system's words where the system gave one ("No such file or directory").
int refuseFile(GuardError error, const std::string& path, int systemError) {
  if (isOpenRefusal(error))
    printMessage(kOpenErrorText);
  if ((error == GuardError::missing || error == GuardError::cannotOpen) && systemError != 0)
    platform::reportSystemFailure(kProgramName, path, systemError);
  else
    reportGuard(error, path, systemError);
  return statusOfRefusal(error);
}

int refuseSameFile(const std::string& archivePath) {
  printMessage(kSameFileErrorText);
  reportReason(archivePath, kArchiveIsLogReason);
  return kExitUsageOrOpen;
}

int reportWriteFailure(const std::string& path, int systemError) {
  printMessage(kWriteErrorText, path);
  reportGuard(GuardError::writeFailed, path, systemError);
  return kExitInputOutput;
}

// A passage that could not be saved stops the run before anything moves: the log and the
// archive stay as they were, and a later run saves the passage (the passages saved already
// are recognised as saved, not saved twice).
int reportPassageFailure(const PassageState& passages) {
  printMessage(kWriteErrorText, passages.failedPath);
  reportReason(passages.failedPath, passageFailureReason(passages.failedError));
  return kExitInputOutput;
}

int reportReadFailure(const std::string& path, int systemError) {
  printMessage(kReadErrorText, path);
  reportReason(path, readFailureReason(systemError));
  return kExitInputOutput;
}

// The new version of the log could not take its name, or the log could not be deleted.
int reportCommitFailure(GuardError error, const std::string& logPath, int systemError) {
  if (error == GuardError::writeFailed || error == GuardError::commitFailed)
    printMessage(kWriteErrorText, logPath);
  reportGuard(error, logPath, systemError);
  return kExitInputOutput;
}

// Copies count messages of the layout, stopping after the first whose write failed; true when
// every write succeeded. The H copy writes runs of lines across messages; the plain and M
// copies go one message at a time.
bool copyMessages(Layout layout, std::int64_t count, Line& line, LogReader& log, LineSink& out) {
  if (layout == Layout::h)
    return copyHMessages(line, log, out, count);
  auto copyOne = layout == Layout::plain ? copyPlainMessage : copyMMessage;
  bool written = true;
  for (std::int64_t copied = 0; copied < count && written; ++copied)
    written = copyOne(line, log, out);
  return written;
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

// Copies toMove messages to the archive; true when every write succeeded. The copy stops at
// the first failed message.
bool moveMessages(Layout layout, std::int64_t toMove, Line& line, LogReader& log,
                  LineSink& archive) {
  bool written = layout != Layout::h || writeText(archive, kBlankLine);
  written = written && copyMessages(layout, toMove, line, log, archive);
  // When the log ended inside the last moved message, a last line without a line end is still
  // in the current line: it is that message's text, not the start of one that stays, so it goes
  // to the archive with the message instead of standing alone in the rewritten log.
  if (written && layout != Layout::plain && toMove > 0 && log.endFlag &&
      !startsMessage(layout, line.view())) {
    written = writeUnterminatedLine(archive, line);
    line.clear();
  }
  return written;
}

// The rewritten log: the head the layout asks for, the current line, then every remaining
// line unchanged (copied as the bytes they are). True when every write succeeded.
bool writeRemainingLog(Layout layout, Line& line, LogReader& log, LineSink& out) {
  bool written = true;
  switch (layout) {
    case Layout::plain:
      written = beginPlainRest(line, log, out);
      break;
    case Layout::h:
      written = copyHRest(line, log, out);
      break;
    case Layout::m:
      written = writeText(out, kBlankLine);
      break;
  }
  written = writeLine(out, line) && written;
  line.clear();
  return copyRemainingBytes(log, out) && written;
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

// Writes everything buffered; false when this or an earlier write failed, with the system's
// reason in systemError.
bool flushWriter(platform::BufferedWriter& writer, int& systemError) {
  errno = 0;
  bool flushed = writer.flush();
  systemError = flushed ? 0 : errno;
  return flushed;
}

// After a failure the log still holds every message: what this run appended to the archive is
// taken off again, so that the archive is as it was and a later run does not append the same
// messages a second time. False (and said) when that failed.
bool cutBackArchive(const RunSettings& settings, RunFiles& files) {
  if (platform::cutBackAppend(files.append) == GuardError::none)
    return true;
  reportReason(settings.archivePath, kCutBackFailedReason);
  return false;
}

// The rewrite failed. While the log is still the old file, it holds every moved message and
// the archive is cut back. When its name no longer leads to the old file (the new version
// stands after all, or another program started a new log), the moved messages are only in the
// archive, and they stay there.
void undoMove(const RunSettings& settings, RunFiles& files) {
  if (platform::namesGuardedFile(settings.logPath, files.log)) {
    cutBackArchive(settings, files);
    return;
  }
  platform::closeAppend(files.append);
  reportReason(settings.archivePath, kArchiveKeptReason);
}

// The log will be replaced or deleted: from now on other runs wait for it, and a program that
// opens it for writing (a capture) is noticed.
int guardLog(const RunSettings& settings, platform::GuardedFile& log) {
  platform::GuardOptions options;
  options.use = platform::GuardUse::Replace;
  options.watchWriters = true;
  GuardError error = platform::guardFile(log, settings.logPath, options);
  return error == GuardError::none ? kExitDone
                                   : refuseFile(error, settings.logPath, log.systemError);
}

int guardArchive(const RunSettings& settings, RunFiles& files) {
  platform::GuardOptions options;
  options.use = platform::GuardUse::Append;
  GuardError error = platform::guardFile(files.archive, settings.archivePath, options);
  if (error != GuardError::none)
    return refuseFile(error, settings.archivePath, files.archive.systemError);
  // Its name may have been given to the log since the first check.
  if (platform::sameFile(files.log, files.archive))
    return refuseSameFile(settings.archivePath);
  return kExitDone;
}

// Appends the messages to move to the archive and syncs them; the append stays open, so that
// it can still be cut back. movedBytes is what the archive grew by. Returns the exit status of
// a failure (the archive is then as it was), or kExitDone.
int moveToArchive(const RunSettings& settings, std::int64_t toMove, Line& line, LogReader& log,
                  RunFiles& files, std::uint64_t& movedBytes) {
  if (GuardError error = platform::checkUnchanged(files.log); error != GuardError::none)
    return refuseFile(error, settings.logPath, files.log.systemError);
  if (GuardError error = platform::beginAppend(files.append, files.archive);
      error != GuardError::none)
    return refuseFile(error, settings.archivePath, files.append.systemError);
  platform::BufferedWriter archive(files.append.file, kWriteBufferBytes);
  LineSink sink{&archive};
  bool written = moveMessages(settings.layout, toMove, line, log, sink);
  movedBytes = sink.bytes;
  int systemError = 0;
  written = flushWriter(archive, systemError) && written;
  if (written && platform::finishAppend(files.append) != GuardError::none) {
    written = false;
    systemError = files.append.systemError;
  }
  if (written && !log.readFailed)
    return kExitDone;
  bool restored = cutBackArchive(settings, files);
  if (written)
    return reportReadFailure(settings.logPath, log.readSystemError);
  printMessage(kWriteErrorText, settings.archivePath);
  if (restored)
    reportGuard(GuardError::writeFailed, settings.archivePath, systemError);
  return kExitInputOutput;
}

// Gives the complete new version the log's name, or, when what stays is a short text without
// a message, deletes the log instead: either only while the log is still what the run read,
// so that text a capture appended meanwhile is never lost.
GuardError commitOrDrop(const RunSettings& settings, std::uint64_t written, RunFiles& files,
                        int& systemError) {
  platform::Replacement& work = files.replacement;
  bool dropLog = written < static_cast<std::uint64_t>(kShortLogBytes) &&
                 !holdsMessage(settings.layout, work.workPath);
  GuardError error = GuardError::none;
  if (dropLog) {
    platform::abandonReplacement(work);
    error = platform::removeGuardedFile(files.log);
    systemError = files.log.systemError;
  } else {
    error = platform::commitReplacement(work, files.log);
    systemError = work.systemError;
  }
  return error;
}

// Writes the log's new version to a work file beside the log's real file and commits it. The
// archive is already synced. Returns the exit status of a failure (the log is then as it was).
int rewriteLog(const RunSettings& settings, Line& line, LogReader& log, RunFiles& files) {
  platform::Replacement& work = files.replacement;
  if (platform::beginReplacement(work, files.log, workFileStemFor(settings.logPath)) !=
      GuardError::none) {
    printMessage(kWriteErrorText, settings.logPath);
    reportReason(settings.logPath,
                 std::string(kNoWorkFileReason) + ": " + std::strerror(work.systemError));
    return kExitInputOutput;
  }
  platform::BufferedWriter out(work.file, kWriteBufferBytes);
  LineSink sink{&out};
  bool written = writeRemainingLog(settings.layout, line, log, sink);
  int systemError = 0;
  written = flushWriter(out, systemError) && written;
  if (!written || log.readFailed) {
    platform::abandonReplacement(work);
    return !written ? reportWriteFailure(settings.logPath, systemError)
                    : reportReadFailure(settings.logPath, log.readSystemError);
  }
  GuardError error = commitOrDrop(settings, out.written(), files, systemError);
  return error == GuardError::none ? kExitDone
                                   : reportCommitFailure(error, settings.logPath, systemError);
}

// The run is complete: the appended text stays, and so does an archive this run created, also
// when it received nothing (a plain or M log without messages).
int finishArchive(const RunSettings& settings, RunFiles& files) {
  files.archive.created = false;
  if (platform::closeAppend(files.append) != GuardError::none) {
    reportReason(settings.archivePath, kCloseFailedReason);
    return kExitInputOutput;
  }
  return kExitDone;
}

// Opens the log for one reading of the run; the exit status of the refusal (said) when it
// cannot be opened as a regular file, or kExitDone.
int openLogOfRun(const RunSettings& settings, LogReader& log) {
  if (openLog(log, settings.logPath))
    return kExitDone;
  return refuseFile(log.openError, settings.logPath, log.openSystemError);
}

// The counting pass over the whole log; passages.dryRun tells whether the passages are saved
// or only planned. Returns the exit status of a failure, or kExitDone.
int countLog(const RunSettings& settings, MessageCount& count, PassageState& passages) {
  LogReader log;
  if (int status = openLogOfRun(settings, log); status != kExitDone)
    return status;
  passages.archiveDirectory = archiveDirectoryOf(settings.archivePath);
  count = countMessages(log, settings, passages);
  if (log.readFailed)
    return reportReadFailure(settings.logPath, log.readSystemError);
  if (passages.writeFailed)
    return reportPassageFailure(passages);
  return kExitDone;
}

// Looks at the whole log with the recognisers of every layout before anything is written, and
// counts its messages in the same reading. Returns the exit status of a refusal or failure,
// kExitDone to go on; nothingToDo is set for a log without text (status 0, neither file
// touched), needsPassages when the plain log may hold passages, which the counting pass saves
// (or plans) in a reading of its own once the layout is known to fit.
int surveyAndCountLog(const RunSettings& settings, MessageCount& count, bool& nothingToDo,
                      bool& needsPassages) {
  LogReader log;
  if (int status = openLogOfRun(settings, log); status != kExitDone)
    return status;
  SurveyedCount surveyed = surveyAndCount(log, settings);
  if (log.readFailed)
    return reportReadFailure(settings.logPath, log.readSystemError);
  LayoutVerdict verdict = judgeLayout(surveyed.survey);
  nothingToDo = verdict == LayoutVerdict::nothingToDo;
  count = surveyed.count;
  needsPassages = settings.layout == Layout::plain && surveyed.mayHoldPassages;
  if (verdict == LayoutVerdict::fits || nothingToDo)
    return kExitDone;
  reportText(layoutRefusalText(surveyed.survey, verdict, settings.logPath));
  return kExitUsageOrOpen;
}

// How many messages move; false when nothing is to be done and neither file is touched, also
// for a log without messages: it is never rewritten to a blank line and deleted.
bool messagesToMove(const RunSettings& settings, const MessageCount& count, std::int64_t& toMove) {
  // The options refuse a negative keep count; it is never below 0 here either, so no more
  // messages are moved than the log holds.
  std::int64_t keepCount = std::max<std::int64_t>(settings.keepCount, 0);
  std::int64_t keep = std::min(keepCount, count.messages - count.oldRun);
  toMove = count.messages - keep;
  return keep < count.messages;
}

// The report line of a run that completed, or of a dry run, when it was asked for.
int reportPlan(const RunSettings& settings, const ReportOptions& report, const AgingPlan& plan) {
  if (report.dryRun || report.verbose)
    platform::writeStandardError(
        reportLine(settings.logPath, settings.archivePath, plan,
                   report.dryRun ? ReportTense::wouldDo : ReportTense::done) +
        "\r\n");
  return kExitDone;
}

// What guardArchive and the append would refuse, without creating the archive: an existing
// file (behind any links) is guarded and opened for writing, and let go again; for a missing
// one the directory it would be created in must be there.
int probeArchive(const RunSettings& settings, RunFiles& files) {
  if (platform::fileSize(settings.archivePath) >= 0) {
    if (int status = guardArchive(settings, files); status != kExitDone)
      return status;
    // The append opens it for writing; opening it so changes nothing (it exists, so nothing is
    // created, and nothing is written).
    platform::File probe;
    errno = 0;
    if (!probe.open(files.archive.realPath, platform::OpenMode::ReadWriteCreate))
      return refuseFile(GuardError::cannotOpen, settings.archivePath, errno);
    return kExitDone;
  }
  std::string directory = platform::directoryOf(settings.archivePath);
  if (platform::isDirectory(directory))
    return kExitDone;
  int systemError = platform::pathExists(directory) ? ENOTDIR : ENOENT;
  return refuseFile(systemError == ENOENT ? GuardError::missing : GuardError::cannotOpen,
                    settings.archivePath, systemError);
}

// The moving pass of a dry run: the same copies into a sink that only counts the bytes.
int measureMove(const RunSettings& settings, std::int64_t toMove, Line& line, LogReader& log,
                RunFiles& files, std::uint64_t& movedBytes) {
  if (GuardError error = platform::checkUnchanged(files.log); error != GuardError::none)
    return refuseFile(error, settings.logPath, files.log.systemError);
  LineSink sink;
  moveMessages(settings.layout, toMove, line, log, sink);
  movedBytes = sink.bytes;
  return log.readFailed ? reportReadFailure(settings.logPath, log.readSystemError) : kExitDone;
}

// Moves the plan's messages, rewrites the log and keeps the archive.
int carryOut(const RunSettings& settings, AgingPlan& plan, Line& line, LogReader& log,
             RunFiles& files) {
  if (int status = guardArchive(settings, files); status != kExitDone)
    return status;
  if (int status = moveToArchive(settings, plan.toMove, line, log, files, plan.movedBytes);
      status != kExitDone)
    return status;
  if (int status = rewriteLog(settings, line, log, files); status != kExitDone) {
    undoMove(settings, files);
    return status;
  }
  return finishArchive(settings, files);
}

// The moving pass over a fresh reading of the log: carried out, or in a dry run only measured,
// and reported when it completed.
int movePlannedMessages(const RunSettings& settings, const ReportOptions& report, AgingPlan& plan,
                        RunFiles& files) {
  Line line;
  line.clear();
  LogReader log;
  if (int status = openLogOfRun(settings, log); status != kExitDone)
    return status;
  int status = report.dryRun ? probeArchive(settings, files) : kExitDone;
  if (status == kExitDone)
    status = report.dryRun ? measureMove(settings, plan.toMove, line, log, files, plan.movedBytes)
                           : carryOut(settings, plan, line, log, files);
  return status == kExitDone ? reportPlan(settings, report, plan) : status;
}

int ageLog(const RunSettings& settings, const ReportOptions& report) {
  RunFiles files;
  if (int status = guardLog(settings, files.log); status != kExitDone)
    return status;
  // Before anything is written, also the passage files of the counting pass.
  if (platform::namesGuardedFile(settings.archivePath, files.log))
    return refuseSameFile(settings.archivePath);
  bool nothingToDo = false;
  bool needsPassages = false;
  MessageCount count;
  if (int status = surveyAndCountLog(settings, count, nothingToDo, needsPassages);
      status != kExitDone)
    return status;
  AgingPlan plan;
  if (nothingToDo)
    return reportPlan(settings, report, plan);
  PassageState passages;
  passages.dryRun = report.dryRun;
  if (needsPassages) {
    if (int status = countLog(settings, count, passages); status != kExitDone)
      return status;
  }
  plan.messages = count.messages;
  plan.passages = passages.saved;
  plan.passagePaths = passages.savedPaths;
  if (!messagesToMove(settings, count, plan.toMove)) {
    plan.toMove = 0;
    return reportPlan(settings, report, plan);
  }
  return movePlannedMessages(settings, report, plan, files);
}

}  // namespace

int runAgeoff(std::span<const std::string_view> arguments, std::int64_t today,
              const ReportOptions& report) {
  if (arguments.size() < 2) {
    printMessage(kUsageText);
    if (arguments.empty())
      platform::reportFailure(kProgramName, kNoFilesSubject, kNoFilesReason);
    else
      platform::reportFailure(kProgramName, arguments[0], kNoArchiveReason);
    return kExitUsageOrOpen;
  }
  RunSettings settings;
  settings.logPath = std::string(arguments[0]);
  settings.archivePath = std::string(arguments[1]);
  std::string_view refused;
  if (!readOptions(arguments.subspan(2), today, settings, refused))
    return refuseOption(refused);
  return ageLog(settings, report);
}

std::int64_t todayDayNumber() {
  platform::CalendarDate date = platform::today();
  return dayNumber(date.year % 100, date.month, date.day);
}

}  // namespace ageoff
