// The reasons a guarded change was refused or failed, worded for the person at the terminal;
// the same on every system (system errors are errno values there too).
#include <cstring>

#include "platform/failure_report.h"
#include "platform/safe_rewrite.h"
#include "platform/system.h"

namespace platform {

// Builds the optional ": cause" tail before the choice, but just four cases append it: cannotOpen,
// cannotLock, writeFailed and commitFailed. For the others systemError has no effect on the text.
std::string guardReason(GuardError error, int systemError) {
  // Zero leaves the tail empty, so cannotLock then reads plainly "cannot be locked"; with ENOENT
  // it reads "cannot be locked: No such file or directory".
  std::string cause = systemError != 0 ? std::string(": ") + std::strerror(systemError) : "";
  // Without a default case, a compiler that warns about unhandled enumerators can point out a new
  // GuardError that still lacks its wording here.
  switch (error) {
    case GuardError::none:
      return "";
    case GuardError::missing:
      return "no such file";
    case GuardError::cannotOpen:
      return "cannot be opened" + cause;
    case GuardError::cannotLock:
      return "cannot be locked" + cause;
    case GuardError::notRegular:
      return "not a regular file (a device, FIFO, socket or directory); refused";
    case GuardError::hardLinked:
      return "has more than one name (hard links), which would keep the old text; refused";
    case GuardError::busy:
      return "in use by another run; run again when it has finished";
    case GuardError::beingWritten:
      return "being written by another program; run again when the capture has ended";
    case GuardError::changed:
      return "changed while this run read it; nothing was changed, run again";
    case GuardError::writeFailed:
      return "could not be written" + cause + "; the file is as it was";
    case GuardError::commitFailed:
      return "could not be replaced" + cause + "; the file is as it was";
  }
  return "";
}

// Returns the text instead of writing it, and without a program name; for none the result is the
// bare path.
std::string describeGuardError(GuardError error, const std::string& path, int systemError) {
  if (error == GuardError::none)
    return path;
  return path + ": " + guardReason(error, systemError);
}

// Writes nothing for none. The path is added by reportFailure, so guardReason must not name it.
void reportGuardError(std::string_view program, GuardError error, const std::string& path,
                      int systemError) {
  if (error == GuardError::none)
    return;
  reportFailure(program, path, guardReason(error, systemError));
}

}  // namespace platform
