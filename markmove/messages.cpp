// The messages of markmove, in one table.
#include "markmove/messages.h"

#include "platform/failure_report.h"
#include "platform/system.h"

namespace markmove {

namespace {

// A text that takes a detail after it ends in a space, since report() appends the detail directly;
// OutputIsSource has its path put in front and so ends without one.
const char* textOf(Message message) {
  switch (message) {
    case Message::Usage:
      return "usage: markmove -M|-R SourceList SourceData TargetList [OutputList]";
    case Message::UnknownMode:
      return "the switch must be -M or -R: ";
    case Message::NoRecord:
      return "the source data has no record for marked source list line ";
    case Message::NoTargetIndex:
      return "the source data gives no target index for marked source list line ";
    case Message::OutputIsSource:
      return "the output list must not be the source list or the source data; refused";
  }
  // Reached only with a value that is none of the enumerators.
  return "";
}

// A refusal names its file first, as the refusals of the safe rewrite do.
bool namesFileFirst(Message message) {
  return message == Message::OutputIsSource;
}

}  // namespace

void report(Message message, const std::string& detail) {
  // The usage text stands without the program's prefix, as it opens with "usage:" itself.
  std::string line = message == Message::Usage ? "" : "markmove: ";
  if (namesFileFirst(message)) {
    // With detail "OUT.TXT" the line begins "markmove: OUT.TXT: the output list must not be".
    line += detail + ": " + textOf(message);
  } else {
    line += textOf(message);
    line += detail;
  }
  // The line ending is added before the single write, so the message goes out whole in one call.
  line += "\r\n";
  platform::writeStandardError(line);
}

}  // namespace markmove

namespace markmove {

// Builds its line itself, because report() has room for one detail and this message names two
// files.
void reportListDoesNotFit(const std::string& dataPath, const std::string& targetPath) {
  platform::writeStandardError("markmove: " + dataPath + " was made for another version of " +
                               targetPath + "; make the lists again\r\n");
}

void reportFile(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError("markmove", error, path, systemError);
}

void reportSystem(const std::string& path, int systemError) {
  platform::reportSystemFailure("markmove", path, systemError);
}

void reportCannotRead(const std::string& path, int systemError) {
  platform::reportFailure("markmove", path,
                          "cannot be read: " + platform::systemReason(systemError));
}

// The error number is passed in, not read from errno here, so a caller can save it, remove the
// work file and only then report.
void reportCannotWrite(const std::string& path, int systemError) {
  platform::reportFailure("markmove", path,
                          "cannot be written: " + platform::systemReason(systemError));
}

}  // namespace markmove
