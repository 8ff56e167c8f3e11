// The messages of mescopy. The number in front of each fixed text names the file it is about,
// counted from the Title File (0) to the Data File (3); the refusals of the safe rewrite name
// the file itself.
#include "mescopy/messages.h"

#include <cstring>
#include <string>

#include "platform/failure_report.h"
#include "platform/system.h"

namespace mescopy {

namespace {

// Turns the outcomes of a run into lines on standard error. The fixed texts come from one switch
// and go out bare through report, or behind the program name and a path through reportAbout; the
// other functions build their line from a path and a system error number, largely through the
// platform's reporting helpers. Nothing here ends the run or keeps state, so choosing the exit
// status is left to the caller.
constexpr std::string_view kProgram = "mescopy";

const char* textOf(Message message) {
  switch (message) {
    case Message::CantOpenTitleFile:
      return "0:Can't open Title File.";
    case Message::CantOpenMesFile:
      return "1:Can't open MES File.";
    case Message::CantOpenNewMesFile:
      return "2:Can't open New MES File.";
    case Message::CantOpenDataFile:
      return "3:Can't open Data File.";
    case Message::CantReadTitleFile:
      return "0:Can't read Title File.";
    case Message::CantReadMesFile:
      return "1:Can't read MES File.";
    case Message::CantWriteNewMesFile:
      return "2:Can't write New MES File.";
    case Message::CantReadDataFile:
      return "3:Can't read Data File.";
    case Message::Usage:
      return "usage: mescopy -XY TitleFile MESFile [NewMESFile [DataFile]]";
    // From here on the texts continue a line that already names a file, so they make sense only
    // through reportAbout.
    case Message::NewMesFileIsAList:
      return "the New MES File must not be the Title File or the Data File; refused";
    case Message::CopyIntoTheMesFile:
      return "action C must not copy into the MES File itself; refused";
    case Message::MesFileReplaced:
      return "replaced by another run while this one waited; nothing was changed (the list "
             "may no longer fit it)";
    case Message::CutBackFailed:
      return "could not be cut back to what it was; part of this run's copy is left at its end";
  }
  // Every enumerator returns above, so only a value outside the enumeration gets here; report
  // would then write a bare line end.
  return "";
}

}  // namespace

void report(Message message) {
  std::string line = textOf(message);
  line += "\r\n";
  platform::writeStandardError(line);
}

// Zero for systemError means the system gave no reason, and the line ends after the text; any
// other value adds its description in brackets.
void reportAbout(Message message, const std::string& path, int systemError) {
  // The program name is a string_view, which needs the conversion before + can join it.
  std::string line = std::string(kProgram) + ": " + path + ": " + textOf(message);
  if (systemError != 0)
    line += std::string(" (") + std::strerror(systemError) + ")";
  line += "\r\n";
  platform::writeStandardError(line);
}

// The tests compare this line byte for byte, so a change of wording must be made there too.
void reportListDoesNotFit(const std::string& listPath, const std::string& mesPath) {
  platform::writeStandardError(std::string(kProgram) + ": " + listPath +
                               " was made for another version of " + mesPath +
                               "; make the lists again\r\n");
}

void reportFile(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError(kProgram, error, path, systemError);
}

void reportSystem(const std::string& path, int systemError) {
  platform::reportSystemFailure(kProgram, path, systemError);
}

void reportCannotRead(const std::string& path, int systemError) {
  // No reason from the system: the file ended before the bytes the run needed.
  std::string reason = systemError != 0 ? platform::systemReason(systemError) : "it ended early";
  platform::reportFailure(kProgram, path, "cannot be read: " + reason);
}

void reportCannotWrite(const std::string& path, int systemError) {
  platform::reportFailure(kProgram, path,
                          "cannot be written: " + platform::systemReason(systemError));
}

void reportUnknownSwitch(const std::string& switchText) {
  // The quoted switch takes the place of a path: "-CX" gives a line beginning mescopy: switch
  // "-CX":
  platform::reportFailure(kProgram, "switch \"" + switchText + "\"",
                          "the action must be C or D and the selection N, T or C (-CN, -DT, "
                          "-CC, ...)");
}

}  // namespace mescopy
