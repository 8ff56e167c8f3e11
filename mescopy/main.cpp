// mescopy: copies the messages marked in a list into another message file (action C), or
// writes the message file without them (action D).
//
//   mescopy -XY TitleFile MESFile [NewMESFile [DataFile]]
//
// The list is read once into a table of byte ranges; then one pass over the MES File
// copies the ranges, or everything but them.
#include <string>
#include <vector>

#include "mescopy/command_line.h"
#include "mescopy/list_reader.h"
#include "mescopy/message_copier.h"
#include "mescopy/messages.h"
#include "mescopy/output_file.h"
#include "mescopy/selection.h"
#include "platform/file.h"

namespace {

using namespace mescopy;

int fail(Message message, int status) {
  report(message);
  return status;
}

bool openOutput(OutputFile& output, Action action, int argc, char** argv) {
  if (argc < 5) {
    openStandardOutput(output);
    return true;
  }
  return action == Action::Copy ? openForAppending(output, argv[4])
                                : openForReplacing(output, argv[4]);
}

// Reads the list (and data file) into the selection table.
bool readSelection(const SwitchLetters& letters, platform::File& titleFile,
                   platform::File& dataFile, std::vector<SelectionEntry>& table, Message& failure) {
  ListReader title(titleFile);
  ListReader data(dataFile);
  NextLine nextTitle = [&title](std::string& line) { return title.next(line); };
  NextLine nextData = [&data](std::string& line) { return data.next(line); };
  table = buildSelection(letters.selection, nextTitle, nextData, letters.markCharacter);
  if (title.failed()) {
    failure = Message::CantReadTitleFile;
    return false;
  }
  if (needsDataFile(letters.selection) && data.failed()) {
    failure = Message::CantReadDataFile;
    return false;
  }
  return true;
}

// Copies the selected messages, or all but them; false when reading or writing failed.
bool writeOutput(Action action, platform::File& mesFile, OutputFile& output,
                 const std::vector<SelectionEntry>& table, Message& failure) {
  MesReader reader(mesFile);
  if (action == Action::Copy)
    copyEntries(reader, *output.writer, table);
  else
    copyAllBut(reader, *output.writer, table);
  if (reader.failed) {
    failure = Message::CantReadMesFile;
    return false;
  }
  if (action == Action::Copy && output.writer->written() == 0) {
    // The marked ranges held nothing (offsets past the end of the MES File, say).
    dropUnusedOutput(output);
    return true;
  }
  if (!finishOutput(output)) {
    failure = Message::CantWriteNewMesFile;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4)
    return fail(Message::Usage, kStatusCantStart);
  platform::File titleFile, mesFile, dataFile;
  if (!titleFile.open(argv[2], platform::OpenMode::Read))
    return fail(Message::CantOpenTitleFile, kStatusCantStart);
  if (!mesFile.open(argv[3], platform::OpenMode::Read))
    return fail(Message::CantOpenMesFile, kStatusCantStart);
  SwitchLetters letters = parseSwitch(argv[1]);
  if (!letters.valid)
    return kStatusCantStart;
  bool withData = needsDataFile(letters.selection);
  if (withData && argc < 6)
    return fail(Message::Usage, kStatusCantStart);

  OutputFile output;
  if (!openOutput(output, letters.action, argc, argv))
    return fail(Message::CantOpenNewMesFile, kStatusCantStart);
  if (withData && !dataFile.open(argv[5], platform::OpenMode::Read)) {
    abandonOutput(output);
    return fail(Message::CantOpenDataFile, kStatusCantStart);
  }

  std::vector<SelectionEntry> table;
  Message failure = Message::CantReadTitleFile;
  if (!readSelection(letters, titleFile, dataFile, table, failure)) {
    abandonOutput(output);
    return fail(failure, kStatusInputOutput);
  }
  if (letters.action == Action::Copy && table.empty()) {
    dropUnusedOutput(output);
    return 0;
  }
  if (!writeOutput(letters.action, mesFile, output, table, failure)) {
    abandonOutput(output);
    return fail(failure, kStatusInputOutput);
  }
  return 0;
}
