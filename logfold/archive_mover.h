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
//
// A dry run describes a plan (how many messages go, where the part that goes ends, how many
// bytes the archive gains) that comes from a walk over the log counting what the move would
// write. The move of a normal run is that same walk, with the same line tests and the same
// selection, writing instead of counting; its plan is what it wrote, so the dry run and the
// real run say the same, and the log is read only once for the move. In the newest-first
// mode the real run carries out a plan made beforehand, and fails and changes nothing when
// its writes differ from it.
#pragma once

#include <cstdint>
#include <string>

#include "logfold/log_reader.h"
#include "logfold/message_dates.h"
#include "logfold/run_report.h"
#include "logfold/thresholds.h"
#include "platform/safe_rewrite.h"

// What an aging run works with besides the reader.
struct AgingContext {
  std::string logPath;
  std::string archivePath;
  ThresholdSet thresholds;
  AgeWindow window;
  RunChoices choices;
  platform::GuardedFile log;       // held from before the first read to the end of the run
  platform::GuardedFile archive;   // guarded just before the first append
  platform::AppendSession append;  // the archive's new text, until the log is replaced
};

// Whether a normal aging run has nothing to do after the scan: no message is old, at most C
// messages and S bytes are in the log, and N is 0.
bool nothingToAge(const ThresholdSet& thresholds, const LogSummary& summary);

// The plan of a normal aging run, after the scan (a dry run): nothing to do when no message is old,
// at most C messages and S bytes are in the log and N is 0; else the leading messages that are old,
// numbered below N, or more than C or S allow. Walks the log from its start to the cut. False
// on a read failure (said on standard error).
bool planAging(LogReader& reader, const AgingContext& run, const LogSummary& summary,
               Layout layoutCode, AgingPlan& plan);

// The plan of flag B: the new messages at the head of the log stay within C and S, everything
// from the first one that does not goes. Walks the log from its first header to its end and
// returns there. False on a read failure (said on standard error).
bool planNewestFirst(LogReader& reader, const AgingContext& run, Layout layoutCode,
                     AgingPlan& plan);

// Moves (or drops) from the read position the lines up to offset until (the first header that
// stays, or the log's end): the number of headers moved, or -1 ("outopen err" reported when the
// archive cannot be opened). It must move exactly the plan's messages and bytes, or it fails
// and the archive is as it was.
std::int64_t moveToArchive(LogReader& reader, AgingContext& run, std::int64_t until,
                           Layout layoutCode, const AgingPlan& plan);

// Copies the rest of the log into the work file and replaces the log with it (or deletes the
// log when nothing is left to keep). False ("bak out err" reported when the work file
// cannot be created); the log is then unchanged and the archive cut back.
bool rewriteRest(LogReader& reader, AgingContext& run, Layout layoutCode);

// Flag B, carrying out its plan from the log's first header: keeps the head of the log up to
// the plan's cut, moves (or drops) the rest. False on a failure; the log and the archive are then
// as they were.
bool keepNewestFirst(LogReader& reader, AgingContext& run, const AgingPlan& plan,
                     Layout layoutCode);

// The whole of a normal aging run after the scan (when there is something to do): back to
// the log's start, move the leading messages the thresholds select, then delete a fully moved
// log or rewrite the rest; plan receives what was moved. Reports "logfoldout err" or "main out
// err".
bool ageLog(LogReader& reader, AgingContext& run, const LogSummary& summary, Layout layoutCode,
            AgingPlan& plan);
