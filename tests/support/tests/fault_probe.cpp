// A tiny program for the fault-injection tests: writes two blocks to a work file, syncs it and
// renames it over the target, reporting each failure by its exit status.
#include <string>

#include "platform/file.h"
#include "platform/filesystem.h"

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
  if (!platform::replaceFile(work, target))
    return 15;
  return 0;
}
