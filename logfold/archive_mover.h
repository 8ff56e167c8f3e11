// The work of an aging run: the leading messages the thresholds select move from the log to
// the end of its archive (or are dropped with flag D), and the log is rewritten with what
// stays through the work file. Marker lines are left out of everything written, and every
// written line ends with CR LF.
//
// Order of the files: the archive's new text is flushed to the disk and the archive closed
// before the log is touched; the work file is complete, flushed to the disk and closed before
// it takes the log's name in one rename. A failure at any point leaves every message in the
// log, the archive, or both.
#pragma once

#include <cstdint>
#include <string>

#include "logfold/log_reader.h"
#include "logfold/message_dates.h"
#include "logfold/thresholds.h"

// What an aging run works with besides the reader.
struct AgingContext {
  std::string logPath;
  std::string logDirectory;  // where the work file goes ("" or ending in "/")
  std::string archivePath;
  ThresholdSet thresholds;
  AgeWindow window;
};

// Moves (or drops) from the read position the lines up to the first header that stays: the
// number of headers moved, or -1 ("outopen err" reported when the archive cannot be opened).
std::int32_t moveToArchive(LogReader& reader, const AgingContext& run, std::int32_t total,
                           std::int32_t old, int layoutCode);

// Copies the rest of the log into the work file and replaces the log with it (or deletes the
// log when nothing is left to keep). 0, or -1 ("bak out err" reported when the work file
// cannot be created); the log is then unchanged.
int rewriteRest(LogReader& reader, const AgingContext& run, int layoutCode);

// Flag B: keeps the new messages at the head of the log within C and S, moves (or drops) the
// rest. 0, or -1; the log is then unchanged.
int keepNewestFirst(LogReader& reader, const AgingContext& run, int layoutCode);

// The whole of a normal aging run after the scan: back to the log's start, move, then delete
// a fully moved log or rewrite the rest. Reports "logfoldout err" or "main out err".
int ageLog(LogReader& reader, const AgingContext& run, const LogSummary& summary, int layoutCode);
