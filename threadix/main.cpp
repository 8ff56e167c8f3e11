// threadix: turns a header list into a thread list drawn as reply trees, with a data file
// that says, line for line, where each listed message lies.
//
// Run: guard both outputs, build the header table from the list (spilling beyond 4095
// records), sort it unless asked not to, walk the reply trees into the walk file, then write
// the two outputs from the walk file and the header list into work files that take the
// outputs' names only when both are complete. The spill file and the walk file are the run's
// own and have no names, so nothing of them outlives the run, however it ends, and runs that
// share a work folder never share them. A run that fails says why on standard error, leaves
// the old outputs as they were and ends with status 1. Long options (--help, --version) are
// answered, and any other argument beginning with "--" refused, before any of this.
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "header_index.h"
#include "header_sort.h"
#include "header_table.h"
#include "messages.h"
#include "outputs.h"
#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/long_options.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"
#include "reply_walk.h"
#include "thread_list_writer.h"

namespace {

using threadix::Message;
using threadix::report;

// The spill file's fixed name, of which the work folder is the prefix: it tells the directory
// the unnamed work files are made in.
constexpr std::string_view kSpillName = "_TMP_T.DAT";
constexpr int kFailed = threadix::kStatusFailed;
constexpr std::size_t kOutputBuffer = 8192;

// The directory the work files go to: the work folder is put verbatim in front of their names,
// so "dir/" means dir and "dir/pre" means dir too.
std::string workDirectory(const threadix::CommandLine& line) {
  return platform::directoryOf(line.workFolder + std::string(kSpillName));
}

bool createWorkFile(const threadix::CommandLine& line, platform::File& file) {
  std::string directory = workDirectory(line);
  platform::GuardError error = platform::createScratchFile(file, directory);
  if (error != platform::GuardError::none) {
    threadix::reportFile(error, "work folder " + directory);
    return false;
  }
  return true;
}

bool openHeaderList(const threadix::CommandLine& line, platform::File& headerList) {
  int systemError = 0;
  platform::GuardError error =
      platform::openRegularInput(headerList, line.headerList, &systemError);
  if (error != platform::GuardError::none) {
    threadix::reportFile(error, line.headerList, systemError);
    return false;
  }
  return true;
}

void reportBuildFailure(const threadix::CommandLine& line, threadix::BuildStatus status) {
  switch (status) {
    case threadix::BuildStatus::Built:
      break;
    case threadix::BuildStatus::NoHeader:
      report(Message::NoHeaderLine, line.headerList);
      break;
    case threadix::BuildStatus::TooLong:
      report(Message::TooManyLines);
      break;
    case threadix::BuildStatus::OffsetTooWide:
      report(Message::OffsetTooWide);
      break;
    case threadix::BuildStatus::ReadFailed:
      report(Message::CannotRead, line.headerList);
      break;
    case threadix::BuildStatus::SpillFailed:
      report(Message::WorkFileFailed, workDirectory(line));
      break;
  }
}

bool buildTable(const threadix::CommandLine& line, platform::File& spill,
                threadix::HeaderTable& table, threadix::ListLayout& layout) {
  platform::File headerList;
  if (!openHeaderList(line, headerList))
    return false;
  threadix::BuildResult built = threadix::buildHeaderTable(headerList, spill, table);
  reportBuildFailure(line, built.status);
  layout = built.layout;
  return built.status == threadix::BuildStatus::Built;
}

bool sortTable(const threadix::CommandLine& line, threadix::HeaderTable& table) {
  if (line.noSort || threadix::sortHeaderTable(table))
    return true;
  report(Message::WorkFileFailed, workDirectory(line));
  return false;
}

bool walkTable(const threadix::CommandLine& line, threadix::HeaderTable& table,
               platform::File& walkFile) {
  threadix::WalkStatus status = threadix::WalkStatus::NotFound;
  if (line.threadNumber != 0)
    status = threadix::walkThread(table, walkFile, line.threadNumber, line.wholeThread);
  if (status == threadix::WalkStatus::NotFound)
    status = threadix::walkAll(table, walkFile);
  if (status == threadix::WalkStatus::Written)
    return true;
  report(Message::WorkFileFailed, workDirectory(line));
  return false;
}

// Says which file failed when the writer did: an output that could not be written, or else an
// input that could not be read.
void reportWriteFailure(const threadix::CommandLine& line, threadix::Outputs& outputs,
                        const platform::BufferedWriter& threadOut,
                        const platform::BufferedWriter& dataOut) {
  if (threadOut.failed())
    threadix::reportFile(platform::GuardError::writeFailed, line.threadList);
  else if (dataOut.failed())
    threadix::reportFile(platform::GuardError::writeFailed, line.dataFile);
  else
    report(Message::CannotRead, line.headerList);
  platform::abandonReplacement(outputs.threadWork);
  platform::abandonReplacement(outputs.dataWork);
}

bool writeOutputs(const threadix::CommandLine& line, threadix::ListLayout layout,
                  platform::File& walkFile, threadix::Outputs& outputs) {
  platform::File headerList;
  if (!openHeaderList(line, headerList) || !threadix::beginOutputs(line, outputs))
    return false;
  platform::BufferedWriter threadOut(outputs.threadWork.file, kOutputBuffer);
  platform::BufferedWriter dataOut(outputs.dataWork.file, kOutputBuffer);
  bool written = threadix::writeThreadList(layout, walkFile, headerList, threadOut, dataOut);
  written = threadOut.flush() && written;
  written = dataOut.flush() && written;
  if (!written) {
    reportWriteFailure(line, outputs, threadOut, dataOut);
    return false;
  }
  // The inputs are closed before the outputs take their names (a file still open cannot be
  // renamed over on every system).
  walkFile.close();
  headerList.close();
  return threadix::commitOutputs(line, outputs);
}

int run(const threadix::CommandLine& line) {
  threadix::Outputs outputs;
  if (!threadix::guardOutputs(line, outputs))
    return kFailed;
  platform::File spill;
  if (!createWorkFile(line, spill))
    return kFailed;
  threadix::HeaderTable table;
  threadix::ListLayout layout = threadix::ListLayout::Offset5;
  if (!buildTable(line, spill, table, layout) || !sortTable(line, table))
    return kFailed;
  platform::File walkFile;
  if (!createWorkFile(line, walkFile) || !walkTable(line, table, walkFile))
    return kFailed;
  spill.close();
  if (!writeOutputs(line, layout, walkFile, outputs))
    return kFailed;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ensureStandardDescriptors();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // An argument beginning with "--" is never a switch, a file or a thread number: it is
  // answered or refused here, before any file is opened or created.
  int answered =
      platform::answerLongOptions(args, {"threadix", threadix::kVersion, threadix::kSynopsis});
  if (answered != platform::kNoLongOption)
    return answered;
  std::optional<threadix::CommandLine> line = threadix::parseCommandLine(args);
  if (!line) {
    platform::writeStandardOutput(threadix::kUsageText);
    return kFailed;
  }
  return run(*line);
}
