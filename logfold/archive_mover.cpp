// Moving messages to the archive and rewriting the log.
#include "logfold/archive_mover.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "logfold/log_copy.h"
#include "logfold/messages.h"
#include "logfold/output_buffer.h"
#include "logfold/work_file.h"
#include "platform/filesystem.h"

namespace {

constexpr unsigned char kEndOfFileMark = 0x1A;

// The archive's end as it was before the run: where the new text goes, and the bytes from
// there to the old end (an end-of-file mark and what follows it), which the new text
// overwrites.
struct ArchiveEnd {
  std::int64_t writeAt = 0;
  std::array<unsigned char, 3> overwritten{};
  std::size_t overwrittenCount = 0;
};

// Opens (or creates) the archive and places its write position: at the first end-of-file
// mark among its last three bytes, which the new text overwrites, else at its end.
bool openArchive(const std::string& path, platform::File& archive, ArchiveEnd& end) {
  if (platform::pathExists(path) && !platform::isRegularFile(path))
    return false;
  if (!archive.open(path, platform::OpenMode::ReadWriteCreate))
    return false;
  std::int64_t size = archive.size();
  if (size < 0)
    return false;
  end.writeAt = size;
  if (size > 0) {
    std::int64_t tail = size < 3 ? size : 3;
    std::array<unsigned char, 3> last{};
    std::span<unsigned char> into(last.data(), static_cast<std::size_t>(tail));
    if (archive.seek(size - tail, platform::SeekFrom::Start) < 0 || archive.read(into) != tail)
      return false;
    for (std::int64_t i = 0; i < tail; ++i) {
      if (last[static_cast<std::size_t>(i)] == kEndOfFileMark) {
        end.writeAt = size - tail + i;
        end.overwrittenCount = static_cast<std::size_t>(tail - i);
        std::copy(into.begin() + i, into.end(), end.overwritten.begin());
        break;
      }
    }
  }
  return archive.seek(end.writeAt, platform::SeekFrom::Start) == end.writeAt;
}

// After a failed move, takes the partial text off the archive again and puts back what it
// overwrote, so that a later run does not append the same messages twice. Best effort: the
// failure is reported either way, and the log is untouched.
void restoreArchiveEnd(platform::File& archive, const ArchiveEnd& end) {
  if (!archive.truncate(end.writeAt) ||
      archive.seek(end.writeAt, platform::SeekFrom::Start) != end.writeAt)
    return;
  archive.writeAll(std::span<const unsigned char>(end.overwritten.data(), end.overwrittenCount));
}

// Whether the header at the read position is moved: it is one of the leading old messages,
// its number is below N, more than C messages would stay, or more than S bytes would stay.
bool headerIsMoved(const LogReader& reader, const ThresholdSet& t, std::int32_t number,
                   std::int32_t moved, std::int32_t total, std::int32_t old) {
  std::int64_t offset = readOffset(reader);
  return moved < old || number < t.numberLimit ||
         static_cast<std::int64_t>(moved) < static_cast<std::int64_t>(total) - t.countLimit ||
         offset < reader.size - t.sizeLimit;
}

// Walks the lines from the read position through a run into out (or past them when out is
// nullptr), marker lines left out. Each header is first offered to takeHeader, which ends the
// walk there by returning false. Stops at the end of the log or at such a header.
template <typename TakeHeader>
int walkLines(LogReader& reader, OutputBuffer* out, const MarkerList& markers, int layoutCode,
              TakeHeader takeHeader) {
  LineRun run = startRun(reader, out);
  std::int32_t number = 0;
  while (!atEndOfLog(reader)) {
    int step = 0;
    if (headerAt(reader, layoutCode, number) == layoutCode) {
      if (!takeHeader(number))
        break;
      step = takeLine(reader, run);
    } else if (std::size_t marker = markerAt(reader, markers); marker > 0) {
      step = leaveOut(reader, run, marker);
    } else {
      step = takeLine(reader, run);
    }
    if (step < 0)
      return -1;
  }
  return flushRun(run, reader) ? 0 : -1;
}

// The walk of moveToArchive; moved receives the count of headers moved.
int moveLines(LogReader& reader, OutputBuffer* archive, const ThresholdSet& thresholds,
              std::int32_t total, std::int32_t old, int layoutCode, std::int32_t& moved) {
  moved = 0;
  auto headerMoves = [&](std::int32_t number) {
    if (!headerIsMoved(reader, thresholds, number, moved, total, old))
      return false;
    ++moved;
    return true;
  };
  return walkLines(reader, archive, setMarkerList(layoutCode), layoutCode, headerMoves);
}

// Copies lines into the work file from the read position: every header while keepHeader
// says so, marker lines left out. Stops at the end of the log or at the first header that is
// not kept.
template <typename KeepHeader>
int copyKept(LogReader& reader, OutputBuffer& out, int layoutCode, KeepHeader keepHeader) {
  return walkLines(reader, &out, rewriteMarkerList(layoutCode), layoutCode,
                   [&](std::int32_t) { return keepHeader(); });
}

// The log is gone once every message is elsewhere: the archive was synced before.
int deleteLog(LogReader& reader, const std::string& logPath) {
  closeLog(reader);
  return platform::removeFile(logPath) ? 0 : -1;
}

}  // namespace

std::int32_t moveToArchive(LogReader& reader, const AgingContext& run, std::int32_t total,
                           std::int32_t old, int layoutCode) {
  const ThresholdSet& thresholds = run.thresholds;
  std::int32_t moved = 0;
  if (thresholds.drop) {
    if (moveLines(reader, nullptr, thresholds, total, old, layoutCode, moved) < 0)
      return -1;
    return moved;
  }
  platform::File archive;
  ArchiveEnd end;
  if (!openArchive(run.archivePath, archive, end))
    return reportError(kOutopenError);
  OutputBuffer out(archive);
  int walked = moveLines(reader, &out, thresholds, total, old, layoutCode, moved);
  bool written = walked == 0 && flushOutput(out) && archive.sync();
  if (!written)
    restoreArchiveEnd(archive, end);
  written = archive.close() && written;
  return written ? moved : -1;
}

int rewriteRest(LogReader& reader, const AgingContext& run, int layoutCode) {
  WorkFile work;
  if (!createWorkFile(work, run.logDirectory))
    return reportError(kBakOutError);
  OutputBuffer out(work.file);
  int copied = copyKept(reader, out, layoutCode, [] { return true; });
  if (copied < 0 || !flushOutput(out)) {
    abandonWorkFile(work);
    return -1;
  }
  closeLog(reader);
  if (out.written == 0) {
    abandonWorkFile(work);
    return platform::removeFile(run.logPath) ? 0 : -1;
  }
  return commitWorkFile(work, run.logPath) ? 0 : -1;
}

int keepNewestFirst(LogReader& reader, const AgingContext& run, int layoutCode) {
  const ThresholdSet& thresholds = run.thresholds;
  WorkFile work;
  if (!createWorkFile(work, run.logDirectory))
    return reportError(kBakOutError);
  OutputBuffer out(work.file);
  std::int32_t kept = 0;
  MessageDate date;
  auto keepHeader = [&] {
    bool stays = findMessageDate(currentLine(reader), layoutCode, run.window, date) >= 0 &&
                 kept < thresholds.countLimit && readOffset(reader) < thresholds.sizeLimit;
    if (stays)
      ++kept;
    return stays;
  };
  if (copyKept(reader, out, layoutCode, keepHeader) < 0 || !flushOutput(out)) {
    abandonWorkFile(work);
    return -1;
  }
  if (!finishWorkFile(work))
    return -1;
  if (!atEndOfLog(reader)) {
    // Everything from the first header that does not stay goes, however many messages follow.
    constexpr std::int32_t kEveryMessage = std::numeric_limits<std::int32_t>::max();
    if (moveToArchive(reader, run, 0, kEveryMessage, layoutCode) < 0) {
      platform::removeFile(work.path);
      return -1;
    }
  }
  closeLog(reader);
  if (out.written == 0) {
    platform::removeFile(work.path);
    return platform::removeFile(run.logPath) ? 0 : -1;
  }
  return replaceWithWorkFile(work, run.logPath) ? 0 : -1;
}

int ageLog(LogReader& reader, const AgingContext& run, const LogSummary& summary, int layoutCode) {
  if (rewindLog(reader) < 0 ||
      moveToArchive(reader, run, summary.total, summary.old, layoutCode) < 0) {
    closeLog(reader);
    return reportError(kLogfoldoutError);
  }
  if (atEndOfLog(reader)) {
    if (deleteLog(reader, run.logPath) < 0)
      return reportError(kMainOutError);
    return 0;
  }
  if (rewriteRest(reader, run, layoutCode) < 0) {
    closeLog(reader);
    return reportError(kMainOutError);
  }
  return 0;
}
