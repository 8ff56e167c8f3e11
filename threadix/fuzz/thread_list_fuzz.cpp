// Fuzzes the header index, the sort, the walk and the list writer on arbitrary header-list
// bytes. The first data byte chooses the run (bit 0: no sort; bit 1: one thread, numbered by
// the second byte, bit 2 with its whole thread); the rest is the header list.
//
// Every run goes once with the fast algorithms and once with the reference ones; the thread
// lists and data files must be the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "threadix/header_index.h"
#include "threadix/header_sort.h"
#include "threadix/header_table.h"
#include "threadix/reply_walk.h"
#include "threadix/thread_list_writer.h"

namespace {

// Writes the list bytes of an input to a scratch file, then builds, sorts, walks and writes them
// twice, once with each set of algorithms, and aborts when the results differ or a step after the
// build fails. A list that gives no table is no failure: the runs only have to agree on it. Both
// runs use the same scratch paths one after the other, so each returns its output files as strings
// before the next overwrites them. The process id in the paths keeps fuzzers that run side by side
// apart.
std::string scratchPath(const char* what) {
  return "/tmp/fuzz_threadix_" + std::to_string(::getpid()) + "." + what;
}

struct ScratchFiles {
  std::string list = scratchPath("list");
  std::string spill = scratchPath("spill");
  std::string walk = scratchPath("walk");
  std::string threads = scratchPath("threads");
  std::string data = scratchPath("data");
  ~ScratchFiles() {
    for (const std::string* path : {&list, &spill, &walk, &threads, &data})
      platform::removeFile(*path);
  }
};

ScratchFiles& scratch() {
  // Built on the first call and destroyed at normal exit, which removes the files; std::abort runs
  // no destructors, so after a mismatch they stay on disk.
  static ScratchFiles files;
  return files;
}

std::string readAll(const std::string& path) {
  platform::File file;
  std::string bytes;
  if (!file.open(path, platform::OpenMode::Read))
    return bytes;
  unsigned char block[4096];
  for (std::int64_t got; (got = file.read(block)) > 0;)
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(got));
  return bytes;
}

struct Outputs {
  bool built = false;
  std::string threads;
  std::string data;
};

Outputs runOnce(unsigned char choice, std::uint32_t number, bool reference) {
  ScratchFiles& files = scratch();
  // buildHeaderTable needs an empty spill file, and the paths are the same for every run, so what
  // the previous run left goes first.
  platform::removeFile(files.spill);
  platform::removeFile(files.walk);
  platform::File list, spill, walk, threads, data;
  if (!list.open(files.list, platform::OpenMode::Read) ||
      !spill.open(files.spill, platform::OpenMode::ReadWriteCreate) ||
      !walk.open(files.walk, platform::OpenMode::ReadWriteCreate))
    std::abort();
  threadix::HeaderTable table;
  threadix::BuildResult built = threadix::buildHeaderTable(list, spill, table);
  Outputs outputs;
  if (built.status != threadix::BuildStatus::Built)
    return outputs;
  outputs.built = true;
  auto sortMethod = reference ? threadix::SortMethod::Reference : threadix::SortMethod::Fast;
  auto walkMethod = reference ? threadix::WalkMethod::Reference : threadix::WalkMethod::Fast;
  if ((choice & 1) == 0 && !threadix::sortHeaderTable(table, sortMethod))
    std::abort();
  threadix::WalkStatus status = threadix::WalkStatus::NotFound;
  // Bit 2 counts only together with bit 1: choice 6 sorts and walks the whole thread of number,
  // while choice 4 sorts and goes straight to walkAll.
  if ((choice & 2) != 0)
    status = threadix::walkThread(table, walk, number, (choice & 4) != 0, walkMethod);
  // Taken without bit 1 and also when number is not found, so that a built table gets a thread
  // list either way.
  if (status == threadix::WalkStatus::NotFound)
    status = threadix::walkAll(table, walk, walkMethod);
  if (status != threadix::WalkStatus::Written)
    std::abort();
  if (!threads.open(files.threads, platform::OpenMode::CreateTruncate) ||
      !data.open(files.data, platform::OpenMode::CreateTruncate))
    std::abort();
  platform::BufferedWriter threadOut(threads), dataOut(data);
  if (threadix::writeThreadList(built.layout, walk, list, threadOut, dataOut).failure !=
      threadix::WriteFailure::None)
    std::abort();
  threads.close();
  data.close();
  outputs.threads = readAll(files.threads);
  outputs.data = readAll(files.data);
  return outputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Both leading bytes are needed; an input of exactly two bytes is an empty list, for which both
  // runs return with built false.
  if (size < 2)
    return 0;
  unsigned char choice = bytes[0];
  std::uint32_t number = bytes[1];
  platform::File list;
  if (!list.open(scratch().list, platform::OpenMode::CreateTruncate) ||
      !list.writeAll(std::span<const unsigned char>(bytes + 2, size - 2)) || !list.close())
    std::abort();
  Outputs fast = runOnce(choice, number, false);
  Outputs reference = runOnce(choice, number, true);
  if (fast.built != reference.built || fast.threads != reference.threads ||
      fast.data != reference.data)
    std::abort();
  return 0;
}
