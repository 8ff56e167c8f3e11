// Moving messages to the archive and rewriting the log.
#include "logfold/archive_mover.h"

#include <array>
#include <cerrno>
#include <span>

#include "logfold/log_copy.h"
#include "logfold/messages.h"
#include "logfold/output_buffer.h"
#include "logfold/rewrite_guards.h"

namespace {

constexpr unsigned char kEndOfFileMark = 0x1A;

// Where the archive's new text goes: at the first end-of-file mark among its last three bytes,
// which the new text overwrites, else at its end. -1 on a read failure.
std::int64_t archiveWritePosition(platform::File& archive) {
  std::int64_t size = archive.size();
  if (size <= 0)
    return size;
  std::int64_t tail = size < 3 ? size : 3;
  std::array<unsigned char, 3> last{};
  std::span<unsigned char> into(last.data(), static_cast<std::size_t>(tail));
  if (archive.seek(size - tail, platform::SeekFrom::Start) < 0 || archive.read(into) != tail)
    return -1;
  for (std::int64_t i = 0; i < tail; ++i) {
    if (last[static_cast<std::size_t>(i)] == kEndOfFileMark)
      return size - tail + i;
  }
  return size;
}

// Guards the archive and, once the log is known to be unchanged, opens the archive for the
// append at its write position. False after reporting, with "outopen err" when the archive
// cannot be used.
bool startArchiveAppend(AgingContext& run) {
  if (!guardArchive(run.archive, run.archivePath, run.log)) {
    reportError(kOutopenError);
    return false;
  }
  if (!checkLogUnchanged(run.log))
    return false;
  std::int64_t writeAt = archiveWritePosition(run.archive.handle);
  if (writeAt < 0) {
    reportGuardFailure(platform::GuardError::cannotOpen, run.archivePath, errno);
    reportError(kOutopenError);
    return false;
  }
  platform::GuardError error = platform::beginAppend(run.append, run.archive, writeAt);
  if (error == platform::GuardError::none)
    return true;
  reportGuardFailure(error, run.archivePath, run.append.systemError);
  reportError(kOutopenError);
  return false;
}

// Takes the run's text off the archive again, so that every message is only where it was
// before the run and a later run does not append it twice. Nothing to do when nothing was
// appended.
void cutBackArchive(AgingContext& run) {
  if (!run.append.active)
    return;
  if (platform::cutBackAppend(run.append) != platform::GuardError::none)
    reportCutBackFailure(run.archivePath, run.append.systemError);
}

// The log is replaced or deleted: the archive's new text stays. False after reporting.
bool closeArchive(AgingContext& run) {
  if (!run.append.active)
    return true;
  platform::GuardError error = platform::closeAppend(run.append);
  if (error == platform::GuardError::none)
    return true;
  reportGuardFailure(error, run.archivePath, run.append.systemError);
  return false;
}

// The log could not be replaced or deleted. While its name still holds the log as the run
// read it, the archive's new text is taken off again. When it does not (the old log was kept
// aside because a capture started a new one at that very moment), the moved messages stay in
// the archive: the log no longer holds them.
void settleArchiveAfterFailedLog(AgingContext& run) {
  if (!run.append.active)
    return;
  if (platform::namesGuardedFile(run.logPath, run.log)) {
    cutBackArchive(run);
    return;
  }
  reportFileProblem(run.archivePath,
                    "keeps the moved messages: the log's old version is no longer under its name");
  closeArchive(run);
}

// Reports why a copy through out failed: a write to the file that path names (or to the work
// file that was to replace it), or else a read of the log.
void reportCopyFailure(const OutputBuffer& out, const std::string& path, const AgingContext& run,
                       int systemError) {
  if (out.failed)
    reportGuardFailure(platform::GuardError::writeFailed, path, systemError);
  else
    reportReadFailure(run.logPath, systemError);
}

// A real run that would write other than its plan said is refused before anything is kept.
void reportPlanMismatch(const AgingContext& run, const AgingPlan& plan, std::int64_t moved,
                        std::uint64_t bytes) {
  reportFileProblem(run.logPath, "the move came to " + std::to_string(moved) + " messages, " +
                                     std::to_string(bytes) + " bytes, where its plan said " +
                                     std::to_string(plan.moved) + ", " +
                                     std::to_string(plan.archiveBytes) +
                                     "; nothing was changed (a fault of logfold)");
}

// Creates the work file beside the log's real location. False after reporting the reason and
// "bak out err".
bool beginLogReplacement(platform::Replacement& work, AgingContext& run) {
  if (platform::beginReplacement(work, run.log, kWorkFileStem) == platform::GuardError::none)
    return true;
  reportWorkFileFailure(run.logPath, work.systemError);
  reportError(kBakOutError);
  return false;
}

// Deletes the log once it is unchanged: every message of it is in the archive, synced, or was
// dropped. False after reporting; the log is then as it was.
bool removeLog(AgingContext& run) {
  platform::GuardError error = platform::removeGuardedFile(run.log);
  if (error == platform::GuardError::none)
    return true;
  reportGuardFailure(error, run.logPath, run.log.systemError);
  return false;
}

// Gives the complete work file the log's name, or deletes the log when nothing of it stays.
// False after reporting; the log is then as it was.
bool replaceLog(platform::Replacement& work, AgingContext& run, bool anythingKept) {
  if (!anythingKept) {
    platform::abandonReplacement(work);
    return removeLog(run);
  }
  platform::GuardError error = platform::commitReplacement(work, run.log);
  if (error == platform::GuardError::none)
    return true;
  reportGuardFailure(error, run.logPath, work.systemError);
  return false;
}

// Whether the header at the read position is moved: it is one of the leading old messages,
// its number is below N, more than C messages would stay, or more than S bytes would stay.
bool headerIsMoved(const LogReader& reader, const ThresholdSet& t, std::int32_t number,
                   std::int64_t moved, std::int32_t total, std::int32_t old) {
  std::int64_t offset = readOffset(reader);
  return moved < old || number < t.numberLimit ||
         moved < static_cast<std::int64_t>(total) - t.countLimit ||
         offset < reader.size - t.sizeLimit;
}

// The first bytes of the lines a walk tests one by one: every header opens with a space or a
// digit, and every marker line with the first byte of one of its texts. Any other line is no
// header and no marker line, and is taken as it is.
ordinarylines::FirstByteSet testedFirstBytes(const MarkerList& markers) {
  ordinarylines::FirstByteSet tested = markers.firstBytes;
  ordinarylines::addByte(tested, ' ');
  for (unsigned char digit = '0'; digit <= '9'; ++digit) ordinarylines::addByte(tested, digit);
  return tested;
}

// Walks the lines from the read position through a run into out (or past them when out is
// nullptr), marker lines left out. Each header is first offered to takeHeader, which ends the
// walk there by returning false. Stops at the end of the log or at such a header. False on a
// read or write failure.
template <typename TakeHeader>
bool walkLines(LogReader& reader, OutputBuffer* out, const MarkerList& markers, Layout layoutCode,
               TakeHeader takeHeader) {
  LineRun run = startRun(reader, out);
  const ordinarylines::FirstByteSet tested = testedFirstBytes(markers);
  std::int32_t number = 0;
  while (!atEndOfLog(reader)) {
    bool stepped = false;
    if (!takeOrdinaryLines(reader, run, tested, stepped))
      return false;
    if (stepped)
      continue;
    if (headerAt(reader, layoutCode, number) == layoutCode) {
      if (!takeHeader(number))
        break;
      stepped = takeTestedLine(reader, run, tested);
    } else if (std::size_t marker = markerAt(reader, markers); marker > 0) {
      stepped = leaveOut(reader, run, marker);
    } else {
      stepped = takeTestedLine(reader, run, tested);
    }
    if (!stepped)
      return false;
  }
  return flushRun(run, reader);
}

// The walk of a move (or of its plan): headerMoves (number, moved so far) says whether the
// header at the read position goes; moved receives the count of headers that went. The lines
// go through archive as the archive gets them. False on a read or write failure.
template <typename HeaderMoves>
bool moveLines(LogReader& reader, OutputBuffer& archive, Layout layoutCode, HeaderMoves headerMoves,
               std::int64_t& moved) {
  moved = 0;
  auto takeHeader = [&](std::int32_t number) {
    if (!headerMoves(number, moved))
      return false;
    ++moved;
    return true;
  };
  return walkLines(reader, &archive, setMarkerList(layoutCode), layoutCode, takeHeader);
}

// An output buffer that only counts: what a plan, or a move that drops, would write.
struct CountingOutput {
  platform::File nowhere;
  OutputBuffer out{nowhere};
  CountingOutput() { out.countOnly = true; }
};

// Copies lines into the work file from the read position: every header while keepHeader
// says so, marker lines left out. Stops at the end of the log or at the first header that is
// not kept. False on a read or write failure.
template <typename KeepHeader>
bool copyKept(LogReader& reader, OutputBuffer& out, Layout layoutCode, KeepHeader keepHeader) {
  return walkLines(reader, &out, rewriteMarkerList(layoutCode), layoutCode,
                   [&](std::int32_t) { return keepHeader(); });
}

}  // namespace

bool nothingToAge(const ThresholdSet& t, const LogSummary& summary) {
  return summary.old == 0 && summary.total <= t.countLimit && summary.size <= t.sizeLimit &&
         t.numberLimit == 0;
}

bool planAging(LogReader& reader, const AgingContext& run, const LogSummary& summary,
               Layout layoutCode, AgingPlan& plan) {
  const ThresholdSet& t = run.thresholds;
  plan = AgingPlan{};
  plan.total = summary.total;
  if (nothingToAge(t, summary)) {
    plan.nothingToDo = true;
    return true;
  }
  if (!rewindLog(reader)) {
    reportReadFailure(run.logPath, errno);
    return false;
  }
  CountingOutput counter;
  auto selected = [&](std::int32_t number, std::int64_t moved) {
    return headerIsMoved(reader, t, number, moved, summary.total, summary.old);
  };
  if (!moveLines(reader, counter.out, layoutCode, selected, plan.moved) ||
      !flushOutput(counter.out)) {
    reportReadFailure(run.logPath, errno);
    return false;
  }
  plan.cut = readOffset(reader);
  plan.archiveBytes = counter.out.written;
  return true;
}

bool planNewestFirst(LogReader& reader, const AgingContext& run, Layout layoutCode,
                     AgingPlan& plan) {
  const ThresholdSet& thresholds = run.thresholds;
  plan = AgingPlan{};
  CountingOutput keptPart;
  std::int64_t kept = 0;
  MessageDate date;
  auto keepHeader = [&] {
    bool stays = findMessageDate(currentLine(reader), layoutCode, run.window, date) >= 0 &&
                 kept < thresholds.countLimit && readOffset(reader) < thresholds.sizeLimit;
    if (stays)
      ++kept;
    return stays;
  };
  if (!copyKept(reader, keptPart.out, layoutCode, keepHeader)) {
    reportReadFailure(run.logPath, errno);
    return false;
  }
  plan.cut = readOffset(reader);
  if (!atEndOfLog(reader)) {
    // Everything from the first header that does not stay goes, however many messages follow.
    CountingOutput movedPart;
    auto everyHeader = [](std::int32_t, std::int64_t) { return true; };
    if (!moveLines(reader, movedPart.out, layoutCode, everyHeader, plan.moved) ||
        !flushOutput(movedPart.out)) {
      reportReadFailure(run.logPath, errno);
      return false;
    }
    plan.archiveBytes = movedPart.out.written;
  }
  plan.total = kept + plan.moved;
  if (returnToFirstHeader(reader) == kNoLayout) {
    reportReadFailure(run.logPath, errno);
    return false;
  }
  return true;
}

std::int64_t moveToArchive(LogReader& reader, AgingContext& run, std::int64_t until,
                           Layout layoutCode, const AgingPlan& plan) {
  std::int64_t moved = 0;
  auto beforeCut = [&](std::int32_t, std::int64_t) { return readOffset(reader) < until; };
  if (run.thresholds.drop) {
    CountingOutput dropped;
    if (!moveLines(reader, dropped.out, layoutCode, beforeCut, moved) ||
        !flushOutput(dropped.out)) {
      reportReadFailure(run.logPath, errno);
      return -1;
    }
    if (moved != plan.moved || dropped.out.written != plan.archiveBytes) {
      reportPlanMismatch(run, plan, moved, dropped.out.written);
      return -1;
    }
    return moved;
  }
  if (!startArchiveAppend(run))
    return -1;
  OutputBuffer out(run.append.file);
  if (!moveLines(reader, out, layoutCode, beforeCut, moved) || !flushOutput(out)) {
    reportCopyFailure(out, run.archivePath, run, errno);
    cutBackArchive(run);
    return -1;
  }
  if (moved != plan.moved || out.written != plan.archiveBytes) {
    reportPlanMismatch(run, plan, moved, out.written);
    cutBackArchive(run);
    return -1;
  }
  platform::GuardError synced = platform::finishAppend(run.append);
  if (synced != platform::GuardError::none) {
    reportGuardFailure(synced, run.archivePath, run.append.systemError);
    cutBackArchive(run);
    return -1;
  }
  return moved;
}

namespace {

// The move of a normal aging run, from the start of the log: the leading headers the
// thresholds select go (the same selection and the same walk as its plan), and plan receives
// what went. The number of headers moved, or -1 (the archive then as it was).
std::int64_t moveSelected(LogReader& reader, AgingContext& run, const LogSummary& summary,
                          Layout layoutCode, AgingPlan& plan) {
  const ThresholdSet& t = run.thresholds;
  auto selected = [&](std::int32_t number, std::int64_t moved) {
    return headerIsMoved(reader, t, number, moved, summary.total, summary.old);
  };
  CountingOutput dropped;
  OutputBuffer archive(run.append.file);
  OutputBuffer& out = t.drop ? dropped.out : archive;
  if (!t.drop && !startArchiveAppend(run))
    return -1;
  if (!moveLines(reader, out, layoutCode, selected, plan.moved) || !flushOutput(out)) {
    reportCopyFailure(out, run.archivePath, run, errno);
    cutBackArchive(run);
    return -1;
  }
  plan.cut = readOffset(reader);
  plan.archiveBytes = out.written;
  if (t.drop)
    return plan.moved;
  platform::GuardError synced = platform::finishAppend(run.append);
  if (synced != platform::GuardError::none) {
    reportGuardFailure(synced, run.archivePath, run.append.systemError);
    cutBackArchive(run);
    return -1;
  }
  return plan.moved;
}

// Creates the log's work file and copies into it the lines of the log from the read position
// for as long as keepLine holds; false after reporting (the work file then abandoned).
template <typename KeepLine>
bool copyKeptToWork(LogReader& reader, AgingContext& run, Layout layoutCode, KeepLine keepLine,
                    platform::Replacement& work, std::int64_t& written) {
  if (!beginLogReplacement(work, run))
    return false;
  OutputBuffer out(work.file);
  if (!copyKept(reader, out, layoutCode, keepLine) || !flushOutput(out)) {
    reportCopyFailure(out, run.logPath, run, errno);
    platform::abandonReplacement(work);
    return false;
  }
  written = out.written;
  return true;
}

}  // namespace

bool rewriteRest(LogReader& reader, AgingContext& run, Layout layoutCode) {
  platform::Replacement work;
  std::int64_t written = 0;
  auto everyLine = [] { return true; };
  if (!copyKeptToWork(reader, run, layoutCode, everyLine, work, written))
    return false;
  closeLog(reader);
  return replaceLog(work, run, written > 0);
}

bool keepNewestFirst(LogReader& reader, AgingContext& run, const AgingPlan& plan,
                     Layout layoutCode) {
  platform::Replacement work;
  std::int64_t written = 0;
  auto beforeCut = [&] { return readOffset(reader) < plan.cut; };
  if (!copyKeptToWork(reader, run, layoutCode, beforeCut, work, written))
    return false;
  if (!atEndOfLog(reader) && moveToArchive(reader, run, reader.size, layoutCode, plan) < 0) {
    platform::abandonReplacement(work);
    return false;
  }
  closeLog(reader);
  if (!replaceLog(work, run, written > 0)) {
    settleArchiveAfterFailedLog(run);
    return false;
  }
  return closeArchive(run);
}

bool ageLog(LogReader& reader, AgingContext& run, const LogSummary& summary, Layout layoutCode,
            AgingPlan& plan) {
  plan = AgingPlan{};
  plan.total = summary.total;
  if (!rewindLog(reader)) {
    reportReadFailure(run.logPath, errno);
    closeLog(reader);
    reportError(kLogfoldoutError);
    return false;
  }
  if (moveSelected(reader, run, summary, layoutCode, plan) < 0) {
    closeLog(reader);
    reportError(kLogfoldoutError);
    return false;
  }
  bool replaced = false;
  if (atEndOfLog(reader)) {
    closeLog(reader);
    replaced = removeLog(run);
  } else {
    replaced = rewriteRest(reader, run, layoutCode);
  }
  if (!replaced) {
    closeLog(reader);
    settleArchiveAfterFailedLog(run);
    reportError(kMainOutError);
    return false;
  }
  return closeArchive(run);
}
