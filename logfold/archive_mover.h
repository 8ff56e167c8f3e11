// The work of an aging run: the leading messages the thresholds select move from the log to
// the end of its archive (or are dropped with flag D), and the log is rewritten with what
// stays through a work file. Marker lines are left out of everything written, and every
// written line ends with CR LF.
//
// The log is guarded from before its first read to the end of the run, the archive from just
// before its first append. The archive's new text is synced before the log is touched, and it
// stays open: when the log cannot be replaced or deleted after all, the text is cut back off
// the archive. A work file takes the log's name only when it is complete and synced, in one
// rename. A failure at any point leaves every message in the log or the archive, each file
// either as it was or fully done; a crash leaves every message in one of them, or both.
#pragma once

#include <cstdint>
#include <string>

#include "logfold/log_reader.h"
#include "logfold/message_dates.h"
#include "logfold/thresholds.h"
#include "platform/safe_rewrite.h"

// What an aging run works with besides the reader.
struct AgingContext {
  std::string logPath;
  std::string archivePath;
  ThresholdSet thresholds;
  AgeWindow window;
  platform::GuardedFile log;       // held from before the first read to the end of the run
  platform::GuardedFile archive;   // guarded just before the first append
  platform::AppendSession append;  // the archive's new text, until the log is replaced
};

// Moves (or drops) from the read position the lines up to the first header that stays: the
// number of headers moved, or -1 ("outopen err" reported when the archive cannot be opened).
std::int32_t moveToArchive(LogReader& reader, AgingContext& run, std::int32_t total,
                           std::int32_t old, int layoutCode);

// Copies the rest of the log into the work file and replaces the log with it (or deletes the
// log when nothing is left to keep). 0, or -1 ("bak out err" reported when the work file
// cannot be created); the log is then unchanged and the archive cut back.
int rewriteRest(LogReader& reader, AgingContext& run, int layoutCode);

// Flag B: keeps the new messages at the head of the log within C and S, moves (or drops) the
// rest. 0, or -1; the log and the archive are then as they were.
int keepNewestFirst(LogReader& reader, AgingContext& run, int layoutCode);

// The whole of a normal aging run after the scan: back to the log's start, move, then delete
// a fully moved log or rewrite the rest. Reports "logfoldout err" or "main out err".
int ageLog(LogReader& reader, AgingContext& run, const LogSummary& summary, int layoutCode);
