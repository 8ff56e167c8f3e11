// markmove: carries the marks typed into a thread list over to another list of the same
// messages.
//
//   markmove -M|-R SourceList SourceData TargetList [OutputList]
//
// The marked source lines are read into a table sorted by target line; one pass over the
// target list then sets those marks and clears every other message line's mark. Nothing is
// written before the table is complete, and an output list appears only when it is whole.
#include <string>
#include <vector>

#include "markmove/command_line.h"
#include "markmove/list_marker.h"
#include "markmove/mark_table.h"
#include "markmove/messages.h"
#include "markmove/output_list.h"
#include "markmove/source_reader.h"
#include "platform/file.h"

namespace {

using namespace markmove;

struct Inputs {
  platform::File sourceList, sourceData, targetList;
};

// Opens the three input files; reports the first that cannot be opened.
bool openInputs(char** argv, Inputs& inputs) {
  platform::File* files[] = {&inputs.sourceList, &inputs.sourceData, &inputs.targetList};
  for (int i = 0; i < 3; ++i) {
    if (!files[i]->open(argv[2 + i], platform::OpenMode::Read)) {
      report(Message::CantOpen, argv[2 + i]);
      return false;
    }
  }
  return true;
}

// Reads the mark table; returns 0, or the exit status after reporting the failure.
int buildTable(char** argv, Inputs& inputs, std::vector<MarkEntry>& table) {
  TextFile sourceList(inputs.sourceList);
  TextFile sourceData(inputs.sourceData);
  TableResult result =
      readMarkTable([&sourceList](std::string& line) { return sourceList.nextLine(line); },
                    [&sourceData] { return sourceData.nextByte(); }, table);
  if (sourceList.failed()) {
    report(Message::CantRead, argv[2]);
    return kStatusFileFailed;
  }
  if (sourceData.failed()) {
    report(Message::CantRead, argv[3]);
    return kStatusFileFailed;
  }
  if (result.status != TableStatus::Complete) {
    report(result.status == TableStatus::NoRecord ? Message::NoRecord : Message::NoTargetIndex,
           std::to_string(result.sourceLine));
    return kStatusSourceMismatch;
  }
  sortMarkTable(table);
  return 0;
}

// Writes the marked target list; returns 0, or the exit status after reporting the failure.
int writeMarkedList(int argc, char** argv, Inputs& inputs, const std::vector<MarkEntry>& table,
                    const TargetLayout& layout) {
  OutputList output;
  std::string outputName = argc > 5 ? argv[5] : "standard output";
  if (argc > 5) {
    if (!openOutputFile(output, argv[5])) {
      report(Message::CantOpen, outputName);
      return kStatusFileFailed;
    }
  } else {
    openStandardOutput(output);
  }
  TextFile target(inputs.targetList);
  bool written =
      markList([&target](std::string& line) { return target.nextLine(line); },
               [&output](std::string_view line) { return writeLine(output, line); }, table, layout);
  if (target.failed()) {
    abandonOutput(output);
    report(Message::CantRead, argv[4]);
    return kStatusFileFailed;
  }
  if (!written || !finishOutput(output)) {
    abandonOutput(output);
    report(Message::CantWrite, outputName);
    return kStatusFileFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
  std::vector<MarkEntry> table;
  if (int status = buildTable(argv, inputs, table); status != 0)
    return status;
  return writeMarkedList(argc, argv, inputs, table, layoutOf(mode));
}
