// markmove: carries the marks typed into a thread list over to another list of the same
// messages.
//
//   markmove -M|-R SourceList SourceData TargetList [OutputList]
//
// The marked source lines are read into a table sorted by target line; the target list must
// have every line the source data names; one pass over the target list then sets those marks
// and clears every other message line's mark. A named output list is guarded before anything
// is read, and nothing is written before the table is complete and found to fit; the output
// list appears under its name only when it is whole.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markmove/command_line.h"
#include "markmove/list_marker.h"
#include "markmove/mark_table.h"
#include "markmove/messages.h"
#include "markmove/output_list.h"
#include "markmove/source_reader.h"
#include "platform/file.h"
#include "platform/long_options.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"

namespace {

using namespace markmove;

struct Inputs {
  platform::File sourceList, sourceData, targetList;
};

// Opens one input, refusing what is not a regular file (a FIFO would never end); one that
// cannot be opened is named with the system's reason.
bool openInput(platform::File& file, const std::string& path) {
  int systemError = 0;
  platform::GuardError error = platform::openRegularInput(file, path, &systemError);
  if (error == platform::GuardError::none)
    return true;
  if (error == platform::GuardError::notRegular)
    reportFile(error, path);
  else
    reportSystem(path, systemError);
  return false;
}

// Opens the three input files; reports the first that cannot be opened.
bool openInputs(char** argv, Inputs& inputs) {
  return openInput(inputs.sourceList, argv[2]) && openInput(inputs.sourceData, argv[3]) &&
         openInput(inputs.targetList, argv[4]);
}

// Guards a named output list before any input is read; reports a refusal. The output may be
// the target list (it is read whole before it is replaced), never a source file.
bool guardOutput(int argc, char** argv, OutputList& output) {
  if (argc <= 5) {
    openStandardOutput(output);
    return true;
  }
  platform::GuardError error = guardOutputFile(output, argv[5]);
  if (error == platform::GuardError::missing || error == platform::GuardError::cannotOpen) {
    reportSystem(argv[5], output.guard.systemError);
    return false;
  }
  if (error != platform::GuardError::none) {
    reportFile(error, argv[5], output.guard.systemError);
    return false;
  }
  if (platform::namesGuardedFile(argv[2], output.guard) ||
      platform::namesGuardedFile(argv[3], output.guard)) {
    report(Message::OutputIsSource, argv[5]);
    return false;
  }
  return true;
}

// Reads the mark table, and how many target lines the source data names; returns kStatusSuccess, or
// the exit status after reporting the failure.
int buildTable(char** argv, Inputs& inputs, std::vector<MarkEntry>& table,
               std::uint64_t& targetLinesNeeded) {
  platform::TextLineReader sourceList(inputs.sourceList, kReadBlock);
  platform::TextLineReader sourceDataLines(inputs.sourceData, kReadBlock);
  LineBytes sourceData(sourceDataLines);
  TableResult result =
      readMarkTable([&sourceList](std::string& line) { return sourceList.next(line); },
                    [&sourceData] { return sourceData.next(); }, table);
  if (sourceList.failed()) {
    reportCannotRead(argv[2], sourceList.systemError);
    return kStatusFileFailed;
  }
  if (sourceDataLines.failed()) {
    reportCannotRead(argv[3], sourceDataLines.systemError);
    return kStatusFileFailed;
  }
  if (result.status != TableStatus::Complete) {
    report(result.status == TableStatus::NoRecord ? Message::NoRecord : Message::NoTargetIndex,
           std::to_string(result.sourceLine));
    return kStatusSourceMismatch;
  }
  sortMarkTable(table);
  targetLinesNeeded = result.targetLinesNeeded;
  return kStatusSuccess;
}

// Makes sure that the target list has every line the source data names (a data file made for
// a longer version of the list, before the log was aged, names lines beyond its end), before
// anything is written; the target list is then read again from its start. Returns kStatusSuccess,
// or the exit status after reporting.
int checkTargetHasNamedLines(char** argv, Inputs& inputs, std::uint64_t targetLinesNeeded) {
  if (targetLinesNeeded == 0)
    return kStatusSuccess;
  platform::TextLineReader target(inputs.targetList, kReadBlock);
  bool fits = hasLinesAfterFirst([&target](std::string& line) { return target.next(line); },
                                 targetLinesNeeded);
  if (target.failed()) {
    reportCannotRead(argv[4], target.systemError);
    return kStatusFileFailed;
  }
  if (inputs.targetList.seek(0, platform::SeekFrom::Start) < 0) {
    reportCannotRead(argv[4], errno);
    return kStatusFileFailed;
  }
  if (!fits) {
    reportListDoesNotFit(argv[3], argv[4]);
    return kStatusSourceMismatch;
  }
  return kStatusSuccess;
}

// Gives the complete output list its name; returns kStatusSuccess, or the exit status after
// reporting.
int commitMarkedList(OutputList& output) {
  if (output.toStandardOutput)
    return kStatusSuccess;
  platform::GuardError error = commitOutput(output);
  if (error == platform::GuardError::none)
    return kStatusSuccess;
  reportFile(error, output.path, output.work.systemError);
  return kStatusFileFailed;
}

// Writes the marked target list; returns kStatusSuccess, or the exit status after reporting the
// failure.
int writeMarkedList(char** argv, Inputs& inputs, OutputList& output,
                    const std::vector<MarkEntry>& table, const TargetLayout& layout) {
  std::string outputName = output.toStandardOutput ? "standard output" : output.path;
  if (!output.toStandardOutput) {
    platform::GuardError error = beginOutputFile(output);
    if (error == platform::GuardError::missing || error == platform::GuardError::cannotOpen) {
      reportSystem(outputName, output.work.systemError);
      return kStatusFileFailed;
    }
    if (error != platform::GuardError::none) {
      reportFile(error, outputName, output.work.systemError);
      return kStatusFileFailed;
    }
  }
  platform::TextLineReader target(inputs.targetList, kReadBlock);
  bool written =
      markList([&target](std::string& line) { return target.next(line); },
               [&output](std::string_view line) { return writeLine(output, line); }, table, layout);
  if (target.failed()) {
    abandonOutput(output);
    reportCannotRead(argv[4], target.systemError);
    return kStatusFileFailed;
  }
  if (!written || !flushOutput(output)) {
    int systemError = output.writer->systemError();
    abandonOutput(output);
    reportCannotWrite(outputName, systemError);
    return kStatusFileFailed;
  }
  // The target list may be the output: it is closed before the output takes its name (a file
  // still open cannot be renamed over on every system).
  inputs.targetList.close();
  return commitMarkedList(output);
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered, and any other argument beginning with "--" refused,
  // before any file is opened.
  if (int status = platform::startProgram(argc, argv, kProgramDescription);
      status != platform::kNoLongOption)
    return status;
  if (argc < 5) {
    report(Message::Usage);
    return kStatusBadCommandLine;
  }
  Mode mode = parseMode(argv[1]);
  if (mode == Mode::Unknown) {
    report(Message::UnknownMode, argv[1]);
    return kStatusBadCommandLine;
  }
  Inputs inputs;
  if (!openInputs(argv, inputs))
    return kStatusFileFailed;
  OutputList output;
  if (!guardOutput(argc, argv, output))
    return kStatusFileFailed;
  std::vector<MarkEntry> table;
  std::uint64_t targetLinesNeeded = 0;
  if (int status = buildTable(argv, inputs, table, targetLinesNeeded); status != kStatusSuccess)
    return status;
  if (int status = checkTargetHasNamedLines(argv, inputs, targetLinesNeeded);
      status != kStatusSuccess)
    return status;
  inputs.sourceList.close();
  inputs.sourceData.close();
  return writeMarkedList(argv, inputs, output, table, layoutOf(mode));
}
