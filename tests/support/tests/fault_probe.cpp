// A tiny program for the fault-injection tests: writes two blocks to a work file, syncs it,
// renames it over the target and syncs the directory, reporting each failure by its exit
// status (a failed sync of the directory is no failure: the rename is done by then).
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "platform/filesystem.h"

namespace {

void syncDirectoryOf(const std::string& path) {
  int directory = ::open(platform::directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  std::string work = argv[1], target = argv[2];
  platform::File file;
  if (!file.open(work, platform::OpenMode::CreateTruncate))
    return 10;
  if (!file.writeAll(std::string_view("first\n")))
    return 11;
  if (!file.writeAll(std::string_view("second\n")))
    return 12;
  if (!file.sync())
    return 13;
  if (!file.close())
    return 14;
  if (!platform::renameFile(work, target))
    return 15;
  syncDirectoryOf(target);
  return 0;
}
