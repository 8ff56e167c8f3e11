// threadix: turns a header list into a thread list drawn as reply trees, with a data file
// that says, line for line, where each listed message lies.
//
// Run: build the header table from the list (spilling beyond 4095 records), sort it unless
// asked not to, walk the reply trees into the walk file, then write the two outputs from the
// walk file and the header list. A run that fails ends with status 1 and removes the files it
// created; a completed run removes its work files and ends with 0 (255 when a work file
// cannot be removed).
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "header_index.h"
#include "header_sort.h"
#include "header_table.h"
#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "reply_walk.h"
#include "thread_list_writer.h"

namespace {

constexpr std::string_view kSpillName = "_TMP_T.DAT";
constexpr std::string_view kWalkName = "_TMP_A.DAT";
constexpr std::string_view kTooLongMessage =
    "threadix: the header list has more lines than a data file can number (99999 after its "
    "first line)\r\n";
constexpr std::string_view kWideOffsetMessage =
    "threadix: the header list has byte offsets of more than eight digits (a message file of "
    "100000000 bytes or more), which a data file cannot hold\r\n";
constexpr std::string_view kSameFileMessage =
    "threadix: the thread list and the data file must not be the header list\r\n";
constexpr int kFailed = 1;
constexpr int kWorkFileLeft = 255;
constexpr std::size_t kOutputBuffer = 8192;

// Files this run created; a run that does not complete removes them again.
struct CreatedFiles {
  std::vector<std::string> paths;
  bool completed = false;
  ~CreatedFiles() {
    if (!completed) {
      for (const std::string& path : paths) platform::removeFile(path);
    }
  }
};

// Deletes an existing file of that name, then creates it anew.
bool createFresh(const std::string& path, platform::OpenMode mode, platform::File& file,
                 CreatedFiles& created) {
  if (platform::pathExists(path) && !platform::removeFile(path))
    return false;
  if (!file.open(path, mode))
    return false;
  created.paths.push_back(path);
  return true;
}

bool buildTable(const threadix::CommandLine& line, platform::File& spill,
                threadix::HeaderTable& table, threadix::ListLayout& layout) {
  platform::File headerList;
  if (!headerList.open(line.headerList, platform::OpenMode::Read))
    return false;
  threadix::BuildResult built = threadix::buildHeaderTable(headerList, spill, table);
  if (built.status == threadix::BuildStatus::TooLong)
    platform::writeStandardError(kTooLongMessage);
  if (built.status == threadix::BuildStatus::OffsetTooWide)
    platform::writeStandardError(kWideOffsetMessage);
  layout = built.layout;
  return built.status == threadix::BuildStatus::Built && headerList.close();
}

bool walkTable(const threadix::CommandLine& line, threadix::HeaderTable& table,
               platform::File& walkFile) {
  threadix::WalkStatus status = threadix::WalkStatus::NotFound;
  if (line.threadNumber != 0)
    status = threadix::walkThread(table, walkFile, line.threadNumber, line.wholeThread);
  if (status == threadix::WalkStatus::NotFound)
    status = threadix::walkAll(table, walkFile);
  return status == threadix::WalkStatus::Written;
}

bool writeOutputs(const threadix::CommandLine& line, threadix::ListLayout layout,
                  platform::File& walkFile, CreatedFiles& created) {
  platform::File headerList;
  if (!headerList.open(line.headerList, platform::OpenMode::Read))
    return false;
  platform::File threadList;
  platform::File dataFile;
  if (!createFresh(line.threadList, platform::OpenMode::CreateTruncate, threadList, created) ||
      !createFresh(line.dataFile, platform::OpenMode::CreateTruncate, dataFile, created)) {
    return false;
  }
  platform::BufferedWriter threadOut(threadList, kOutputBuffer);
  platform::BufferedWriter dataOut(dataFile, kOutputBuffer);
  if (!threadix::writeThreadList(layout, walkFile, headerList, threadOut, dataOut))
    return false;
  bool closed = walkFile.close();
  closed = headerList.close() && closed;
  closed = dataFile.close() && closed;
  closed = threadList.close() && closed;
  return closed;
}

// The outputs are deleted and created anew: one that names the header list would destroy it.
bool outputsNameTheHeaderList(const threadix::CommandLine& line) {
  return line.threadList == line.headerList || line.dataFile == line.headerList ||
         platform::isSameFile(line.threadList, line.headerList) ||
         platform::isSameFile(line.dataFile, line.headerList);
}

int run(const threadix::CommandLine& line) {
  if (outputsNameTheHeaderList(line)) {
    platform::writeStandardError(kSameFileMessage);
    return kFailed;
  }
  CreatedFiles created;
  std::string spillPath = line.workFolder + std::string(kSpillName);
  platform::File spill;
  if (!createFresh(spillPath, platform::OpenMode::ReadWriteCreate, spill, created))
    return kFailed;
  threadix::HeaderTable table;
  threadix::ListLayout layout = threadix::ListLayout::Offset5;
  if (!buildTable(line, spill, table, layout))
    return kFailed;
  if (!line.noSort && !threadix::sortHeaderTable(table))
    return kFailed;
  std::string walkPath = line.workFolder + std::string(kWalkName);
  platform::File walkFile;
  if (!createFresh(walkPath, platform::OpenMode::ReadWriteCreate, walkFile, created))
    return kFailed;
  if (!walkTable(line, table, walkFile) || !spill.close())
    return kFailed;
  if (!writeOutputs(line, layout, walkFile, created))
    return kFailed;
  created.completed = true;
  bool walkRemoved = platform::removeFile(walkPath);
  bool spillRemoved = platform::removeFile(spillPath);
  return walkRemoved && spillRemoved ? 0 : kWorkFileLeft;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::optional<threadix::CommandLine> line = threadix::parseCommandLine(args);
  if (!line) {
    platform::writeStandardOutput(threadix::kUsageText);
    return kFailed;
  }
  return run(*line);
}
