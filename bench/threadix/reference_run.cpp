// The thread lister run with the reference algorithms: every sort window through exchange
// passes, every reply search scanned to the end of the table. The benchmark times it beside
// threadix and checks that both write the same bytes.
//
//   reference_run HeaderList ThreadList DataFile WorkFolder
#include <cstdio>
#include <string>

#include "platform/buffered_io.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "threadix/header_index.h"
#include "threadix/header_sort.h"
#include "threadix/header_table.h"
#include "threadix/reply_walk.h"
#include "threadix/thread_list_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: reference_run HeaderList ThreadList DataFile WorkFolder\n", stderr);
    return 2;
  }
  std::string folder = argv[4];
  platform::File list, spill, walk, threads, data;
  if (!list.open(argv[1], platform::OpenMode::Read) ||
      !spill.open(folder + "_REF_T.DAT", platform::OpenMode::ReadWriteCreate) ||
      !walk.open(folder + "_REF_A.DAT", platform::OpenMode::ReadWriteCreate))
    return 1;
  threadix::HeaderTable table;
  threadix::BuildResult built = threadix::buildHeaderTable(list, spill, table);
  if (built.status != threadix::BuildStatus::Built ||
      !threadix::sortHeaderTable(table, threadix::SortMethod::Reference) ||
      threadix::walkAll(table, walk, threadix::WalkMethod::Reference) !=
          threadix::WalkStatus::Written)
    return 1;
  if (!threads.open(argv[2], platform::OpenMode::CreateTruncate) ||
      !data.open(argv[3], platform::OpenMode::CreateTruncate))
    return 1;
  platform::BufferedWriter threadOut(threads), dataOut(data);
  bool written = threadix::writeThreadList(built.layout, walk, list, threadOut, dataOut).failure ==
                 threadix::WriteFailure::None;
  platform::removeFile(folder + "_REF_T.DAT");
  platform::removeFile(folder + "_REF_A.DAT");
  return written ? 0 : 1;
}
