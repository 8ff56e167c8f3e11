// Creating, committing and abandoning the work file.
#include "logfold/work_file.h"

#include "logfold/log_paths.h"
#include "platform/filesystem.h"

// Builds a replacement in a separate file, which takes the target's name only after its sync and
// close have succeeded. Creation comes first and sets the path that the later steps rename or
// remove; then follows either commit, or finish and replace in that order, or abandon.
std::string workFilePath(const std::string& directory) {
  return makeFileName(directory, kWorkFileName);
}

bool createWorkFile(WorkFile& work, const std::string& directory) {
  return createWorkFileAt(work, workFilePath(directory));
}

bool createWorkFileAt(WorkFile& work, const std::string& path) {
  work.path = path;
  if (!platform::removeFile(work.path))
    return false;
  return work.file.open(work.path, platform::OpenMode::CreateNew);
}

bool finishWorkFile(WorkFile& work) {
  bool complete = work.file.sync();
  // close() is the left operand so that it runs even after a failed sync; swapped, a failure would
  // skip it.
  complete = work.file.close() && complete;
  if (!complete)
    platform::removeFile(work.path);
  return complete;
}

bool replaceWithWorkFile(WorkFile& work, const std::string& target) {
  if (platform::replaceFile(work.path, target))
    return true;
  platform::removeFile(work.path);
  return false;
}

bool commitWorkFile(WorkFile& work, const std::string& target) {
  return finishWorkFile(work) && replaceWithWorkFile(work, target);
}

void abandonWorkFile(WorkFile& work) {
  work.file.close();
  platform::removeFile(work.path);
}
