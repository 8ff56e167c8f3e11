// mescopy: copies the messages marked in a list into another message file (action C), or
// writes the message file without them (action D).
//
//   mescopy -XY TitleFile MESFile [NewMESFile [DataFile]]
//
// The list is read once into a table of byte ranges, which must fit the MES File as it is
// now; then one pass over the MES File copies the ranges, or everything but them. A named New
// MES File is guarded before anything is read, and is left as it was when the run fails.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mescopy/command_line.h"
#include "mescopy/header_list_scan.h"
#include "mescopy/list_fit.h"
#include "mescopy/list_reader.h"
#include "mescopy/message_copier.h"
#include "mescopy/messages.h"
#include "mescopy/output_file.h"
#include "mescopy/selection.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/long_options.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"

namespace {

using namespace mescopy;
using platform::GuardError;

int fail(Message message, int status) {
  report(message);
  return status;
}

// Opens an input for reading. A file that is missing or cannot be opened gets its fixed
// message, then the line with its name and the system's reason; one that is no regular file
// (a FIFO would never end) is refused with the reason.
bool openInput(platform::File& file, const std::string& path, Message cantOpen) {
  int systemError = 0;
  GuardError error = platform::openRegularInput(file, path, &systemError);
  if (error == GuardError::none)
    return true;
  if (error == GuardError::notRegular) {
    reportFile(error, path);
  } else {
    report(cantOpen);
    reportSystem(path, systemError);
  }
  return false;
}

// A New MES File that could not be guarded or opened: the fixed message and the system's
// reason where the file itself cannot be opened, the guard's reason for every other refusal.
int refuseOutput(GuardError error, const OutputFile& output) {
  if (error == GuardError::missing || error == GuardError::cannotOpen) {
    report(Message::CantOpenNewMesFile);
    reportSystem(output.path, output.systemError);
  } else {
    reportFile(error, output.path, output.systemError);
  }
  return kStatusCantStart;
}

// The name of the New MES File in a failure line.
std::string outputName(const OutputFile& output) {
  return output.kind == OutputKind::StandardOutput ? "standard output" : output.path;
}

// The New MES File must be none of the lists (they would be lost), and the MES File only when
// it is written anew without the marked messages, as it was when this run opened it.
int checkOutputIsNoInput(OutputFile& output, char** argv, bool withData,
                         const platform::File& mesFile, bool isMesFile) {
  if (platform::namesGuardedFile(argv[2], output.guard) ||
      (withData && platform::namesGuardedFile(argv[5], output.guard))) {
    abandonOutput(output);
    reportAbout(Message::NewMesFileIsAList, output.path);
    return kStatusCantStart;
  }
  if (isMesFile && !platform::isGuardedFile(mesFile, output.guard)) {
    abandonOutput(output);
    reportAbout(Message::MesFileReplaced, argv[3]);
    return kStatusCantStart;
  }
  return kStatusSuccess;
}

// Guards and opens the New MES File; returns kStatusSuccess, or the exit status after reporting.
int openOutput(OutputFile& output, Action action, int argc, char** argv, bool withData,
               const platform::File& mesFile) {
  if (argc < 5) {
    openStandardOutput(output);
    return kStatusSuccess;
  }
  std::string path = argv[4];
  bool isMesFile = platform::isSameFile(path, argv[3]);
  if (isMesFile && action == Action::Copy) {
    reportAbout(Message::CopyIntoTheMesFile, path);
    return kStatusCantStart;
  }
  if (GuardError error = guardOutput(output, action, path, isMesFile); error != GuardError::none)
    return refuseOutput(error, output);
  if (int status = checkOutputIsNoInput(output, argv, withData, mesFile, isMesFile);
      status != kStatusSuccess)
    return status;
  if (GuardError error = beginOutput(output); error != GuardError::none) {
    abandonOutput(output);
    return refuseOutput(error, output);
  }
  return kStatusSuccess;
}

// A read or write that failed during the run: the numbered text, and the file with the
// system's reason.
struct Failure {
  Message message = Message::CantReadTitleFile;
  std::string path;
  int systemError = 0;
};

// Leaves the New MES File as it was and reports the failure (the guard's reason instead of the
// numbered text when the commit was refused); returns the exit status.
int failOutput(OutputFile& output, const Failure& failure,
               GuardError error = GuardError::writeFailed) {
  int systemError = output.systemError;
  GuardError cutBack = abandonOutput(output);
  if (error != GuardError::writeFailed) {
    reportFile(error, output.path, systemError);
  } else {
    report(failure.message);
    if (failure.message == Message::CantWriteNewMesFile)
      reportCannotWrite(failure.path, failure.systemError);
    else
      reportCannotRead(failure.path, failure.systemError);
  }
  if (cutBack != GuardError::none)
    reportAbout(Message::CutBackFailed, output.path, output.systemError);
  return kStatusInputOutput;
}

// Reads the list (and data file) into the selection table, and where the list says the MES
// File ended. A header list is read by its own scan, which reads only what the table needs.
bool readSelection(const SwitchLetters& letters, platform::File& titleFile,
                   platform::File& dataFile, std::vector<SelectionEntry>& table, ListEnd& listEnd,
                   char** argv, Failure& failure) {
  if (letters.selection == Selection::HeaderList) {
    HeaderListScan scan = scanHeaderList(titleFile, letters.markCharacter);
    table = std::move(scan.table);
    listEnd = scan.listEnd;
    if (scan.failed)
      failure = {Message::CantReadTitleFile, argv[2], scan.systemError};
    return !scan.failed;
  }
  ListReader title(titleFile);
  ListReader data(dataFile);
  NextLineView nextTitle = [&title](std::string_view& line) { return title.nextView(line); };
  NextLineView nextData = [&data](std::string_view& line) { return data.nextView(line); };
  table = buildSelectionFromViews(letters.selection, nextTitle, nextData, letters.markCharacter,
                                  &listEnd);
  if (title.failed()) {
    failure = {Message::CantReadTitleFile, argv[2], title.systemError};
    return false;
  }
  if (needsDataFile(letters.selection) && data.failed()) {
    failure = {Message::CantReadDataFile, argv[5], data.systemError};
    return false;
  }
  return true;
}

struct Inputs {
  platform::File title, mes, data;
};

// Makes sure that the offsets of the list fit the MES File as it is now, before anything is
// written; returns kStatusSuccess, or the exit status after leaving the New MES File as it was and
// reporting. The list that holds the offsets is named: the Data File for selections T and C.
int checkListFitsMesFile(Inputs& inputs, OutputFile& output,
                         const std::vector<SelectionEntry>& table, const ListEnd& listEnd,
                         const std::string& listPath, const std::string& mesPath,
                         std::uint64_t& checkedSize) {
  int systemError = 0;
  std::int64_t size = inputs.mes.size();
  if (size < 0)
    systemError = errno;
  else
    checkedSize = static_cast<std::uint64_t>(size);
  Fit fit = size < 0 ? Fit::unreadable
                     : checkListFits(table, listEnd, static_cast<std::uint64_t>(size),
                                     bytesOf(inputs.mes, &systemError));
  if (fit == Fit::unreadable)
    return failOutput(output, {Message::CantReadMesFile, mesPath, systemError});
  if (fit == Fit::doesNotFit) {
    abandonOutput(output);
    reportListDoesNotFit(listPath, mesPath);
    return kStatusCantStart;
  }
  return kStatusSuccess;
}

// Copies the selected messages, or all but them, and completes the New MES File; returns
// kStatusSuccess, or the exit status after reporting. A MES File found shorter than the size it
// had when the list was checked against it fails as a read that ended early.
int writeOutput(Action action, Inputs& inputs, OutputFile& output,
                const std::vector<SelectionEntry>& table, const std::string& mesPath,
                std::uint64_t checkedSize) {
  MesReader reader(inputs.mes);
  reader.expectedSize = checkedSize;
  if (action == Action::Copy)
    copyEntries(reader, *output.writer, table);
  else
    copyAllBut(reader, *output.writer, table);
  if (reader.failed)
    return failOutput(output, {Message::CantReadMesFile, mesPath, reader.readError});
  if (action == Action::Copy && output.writer->written() == 0) {
    // The marked ranges held nothing (offsets past the end of the MES File, say).
    dropUnusedOutput(output);
    return kStatusSuccess;
  }
  if (!flushOutput(output)) {
    return failOutput(
        output, {Message::CantWriteNewMesFile, outputName(output), output.writer->systemError()});
  }
  // Every input is closed before the New MES File takes its name: it may be the MES File, and
  // a file still open cannot be renamed over on every system.
  inputs.title.close();
  inputs.mes.close();
  inputs.data.close();
  if (GuardError error = finishOutput(output); error != GuardError::none)
    return failOutput(
        output, {Message::CantWriteNewMesFile, outputName(output), output.systemError}, error);
  return kStatusSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered, and any other argument beginning with "--" refused,
  // before any file is opened.
  if (int status = platform::startProgram(argc, argv, kProgramDescription);
      status != platform::kNoLongOption)
    return status;
  if (argc < 4)
    return fail(Message::Usage, kStatusCantStart);
  Inputs inputs;
  if (!openInput(inputs.title, argv[2], Message::CantOpenTitleFile) ||
      !openInput(inputs.mes, argv[3], Message::CantOpenMesFile))
    return kStatusCantStart;
  SwitchLetters letters = parseSwitch(argv[1]);
  if (!letters.valid) {
    reportUnknownSwitch(argv[1]);
    return kStatusCantStart;
  }
  bool withData = needsDataFile(letters.selection);
  if (withData && argc < 6)
    return fail(Message::Usage, kStatusCantStart);

  OutputFile output;
  if (int status = openOutput(output, letters.action, argc, argv, withData, inputs.mes);
      status != kStatusSuccess)
    return status;
  if (withData && !openInput(inputs.data, argv[5], Message::CantOpenDataFile)) {
    abandonOutput(output);
    return kStatusCantStart;
  }

  std::vector<SelectionEntry> table;
  ListEnd listEnd;
  Failure failure;
  if (!readSelection(letters, inputs.title, inputs.data, table, listEnd, argv, failure))
    return failOutput(output, failure);
  std::uint64_t checkedSize = 0;
  if (int status = checkListFitsMesFile(inputs, output, table, listEnd,
                                        withData ? argv[5] : argv[2], argv[3], checkedSize);
      status != kStatusSuccess)
    return status;
  if (letters.action == Action::Copy && table.empty()) {
    dropUnusedOutput(output);
    return kStatusSuccess;
  }
  return writeOutput(letters.action, inputs, output, table, argv[3], checkedSize);
}
