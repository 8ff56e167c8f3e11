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
#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/long_options.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"
#include "threadix/command_line.h"
#include "threadix/header_index.h"
#include "threadix/header_sort.h"
#include "threadix/header_table.h"
#include "threadix/messages.h"
#include "threadix/outputs.h"
#include "threadix/reply_walk.h"
#include "threadix/thread_list_writer.h"

namespace {

using threadix::Message;
using threadix::report;

// The spill file's fixed name, of which the work folder is the prefix: it tells the directory
// the unnamed work files are made in.
constexpr std::string_view kSpillName = "_TMP_T.DAT";
constexpr std::size_t kOutputBuffer = 8192;
// The evidence of a file that is no header list: its first bytes.
constexpr std::size_t kEvidenceRead = 64;

// The directory the work files go to: the work folder is put verbatim in front of their names,
// so "dir/" means dir and "dir/pre" means dir too ("." when it names none).
std::string workDirectory(const threadix::CommandLine& line) {
  std::string directory = platform::directoryOf(line.workFolder + std::string(kSpillName));
  return directory.empty() ? "." : directory;
}

bool createWorkFile(const threadix::CommandLine& line, platform::File& file) {
  std::string directory = workDirectory(line);
  if (platform::createScratchFile(file, directory) != platform::GuardError::none) {
    int systemError = errno;
    threadix::reportWorkFolder(directory, systemError);
    return false;
  }
  return true;
}

// A header list that is missing or cannot be opened is named with the system's reason; one
// that is no regular file is refused with the guard's.
bool openHeaderList(const threadix::CommandLine& line, platform::File& headerList) {
  int systemError = 0;
  platform::GuardError error =
      platform::openRegularInput(headerList, line.headerList, &systemError);
  if (error == platform::GuardError::none)
    return true;
  if (error == platform::GuardError::missing || error == platform::GuardError::cannotOpen)
    threadix::reportSystem(line.headerList, systemError);
  else
    threadix::reportFile(error, line.headerList, systemError);
  return false;
}

// The first bytes of the header list, read again from its start; empty when they cannot be.
std::string beginningOf(platform::File& headerList) {
  std::array<unsigned char, kEvidenceRead> bytes{};
  if (headerList.seek(0, platform::SeekFrom::Start) != 0)
    return "";
  std::int64_t got = headerList.read(bytes);
  return got > 0 ? std::string(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<std::size_t>(got))
                 : "";
}

void reportBuildFailure(const threadix::CommandLine& line, const threadix::BuildResult& built,
                        platform::File& headerList) {
  switch (built.status) {
    case threadix::BuildStatus::Built:
      break;
    case threadix::BuildStatus::NoHeader:
      threadix::reportNotAHeaderList(line.headerList, beginningOf(headerList));
      break;
    case threadix::BuildStatus::TooLong:
      report(Message::TooManyLines, line.headerList);
      break;
    case threadix::BuildStatus::OffsetTooWide:
      report(Message::OffsetTooWide, line.headerList);
      break;
    case threadix::BuildStatus::ReadFailed:
      threadix::reportCannotRead(line.headerList, built.systemError);
      break;
    case threadix::BuildStatus::SpillFailed:
      threadix::reportWorkFolder(workDirectory(line), built.systemError);
      break;
  }
}

bool buildTable(const threadix::CommandLine& line, platform::File& spill,
                threadix::HeaderTable& table, threadix::ListLayout& layout) {
  platform::File headerList;
  if (!openHeaderList(line, headerList))
    return false;
  threadix::BuildResult built = threadix::buildHeaderTable(headerList, spill, table);
  reportBuildFailure(line, built, headerList);
  layout = built.layout;
  return built.status == threadix::BuildStatus::Built;
}

bool sortTable(const threadix::CommandLine& line, threadix::HeaderTable& table) {
  if (line.noSort || threadix::sortHeaderTable(table))
    return true;
  threadix::reportWorkFolder(workDirectory(line), table.systemError);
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
  threadix::reportWorkFolder(workDirectory(line), table.systemError);
  return false;
}

// Says which file failed when the writer did, and why: an output that could not be written, or
// an input that could not be read.
void reportWriteFailure(const threadix::CommandLine& line, threadix::Outputs& outputs,
                        const threadix::WriteResult& result) {
  switch (result.failure) {
    case threadix::WriteFailure::None:
      break;
    case threadix::WriteFailure::ThreadList:
      threadix::reportFile(platform::GuardError::writeFailed, line.threadList, result.systemError);
      break;
    case threadix::WriteFailure::DataFile:
      threadix::reportFile(platform::GuardError::writeFailed, line.dataFile, result.systemError);
      break;
    case threadix::WriteFailure::HeaderList:
      threadix::reportCannotRead(line.headerList, result.systemError);
      break;
    case threadix::WriteFailure::WalkFile:
      threadix::reportWorkFolder(workDirectory(line), result.systemError);
      break;
  }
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
  threadix::WriteResult written =
      threadix::writeThreadList(layout, walkFile, headerList, threadOut, dataOut);
  if (written.failure != threadix::WriteFailure::None) {
    reportWriteFailure(line, outputs, written);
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
    return threadix::kStatusFailed;
  platform::File spill;
  if (!createWorkFile(line, spill))
    return threadix::kStatusFailed;
  threadix::HeaderTable table;
  threadix::ListLayout layout = threadix::ListLayout::Offset5;
  if (!buildTable(line, spill, table, layout) || !sortTable(line, table))
    return threadix::kStatusFailed;
  platform::File walkFile;
  if (!createWorkFile(line, walkFile) || !walkTable(line, table, walkFile))
    return threadix::kStatusFailed;
  spill.close();
  if (!writeOutputs(line, layout, walkFile, outputs))
    return threadix::kStatusFailed;
  return threadix::kStatusSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // An argument beginning with "--" is never a switch, a file or a thread number: it is
  // answered or refused here, before any file is opened or created.
  if (int status =
          platform::startProgram(argc, argv, {"threadix", threadix::kVersion, threadix::kSynopsis});
      status != platform::kNoLongOption)
    return status;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::optional<threadix::CommandLine> line = threadix::parseCommandLine(args);
  if (!line) {
    platform::writeStandardOutput(threadix::kUsageText);
    threadix::reportArgumentCount(threadix::countArguments(args));
    return threadix::kStatusFailed;
  }
  return run(*line);
}
