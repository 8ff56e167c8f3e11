// The reasons a guarded change was refused or failed, worded for the person at the terminal;
// the same on every system (system errors are errno values there too).
#include <cstring>

#include "platform/safe_rewrite.h"
#include "platform/system.h"

namespace platform {

std::string describeGuardError(GuardError error, const std::string& path, int systemError) {
  std::string reason;
  std::string cause = systemError != 0 ? std::string(": ") + std::strerror(systemError) : "";
  switch (error) {
    case GuardError::none:
      return path;
    case GuardError::missing:
      reason = "no such file";
      break;
    case GuardError::cannotOpen:
      reason = "cannot be opened" + cause;
      break;
    case GuardError::cannotLock:
      reason = "cannot be locked" + cause;
      break;
    case GuardError::notRegular:
      reason = "not a regular file (a device, FIFO, socket or directory); refused";
      break;
    case GuardError::hardLinked:
      reason = "has more than one name (hard links), which would keep the old text; refused";
      break;
    case GuardError::busy:
      reason = "in use by another run; run again when it has finished";
      break;
    case GuardError::beingWritten:
      reason = "being written by another program; run again when the capture has ended";
      break;
    case GuardError::changed:
      reason = "changed while this run read it; nothing was changed, run again";
      break;
    case GuardError::writeFailed:
      reason = "could not be written" + cause + "; the file is as it was";
      break;
    case GuardError::commitFailed:
      reason = "could not be replaced" + cause + "; the file is as it was";
      break;
  }
  return path + ": " + reason;
}

void reportGuardError(std::string_view program, GuardError error, const std::string& path,
                      int systemError) {
  writeStandardError(std::string(program) + ": " + describeGuardError(error, path, systemError) +
                     "\r\n");
}

}  // namespace platform
