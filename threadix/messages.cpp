// The failure texts of threadix, in one table.
#include "messages.h"

#include "platform/system.h"

namespace threadix {

namespace {

constexpr std::string_view kProgram = "threadix";

std::string textOf(Message message, const std::string& detail) {
  switch (message) {
    case Message::OutputIsHeaderList:
      return "the thread list and the data file must not be the header list";
    case Message::OutputsAreOneFile:
      return "the thread list and the data file must be two different files";
    case Message::NoHeaderLine:
      return detail + ": no header line in the header list";
    case Message::CannotRead:
      return detail + ": cannot be read";
    case Message::TooManyLines:
      return "the header list has more lines than a data file can number (99999 after its "
             "first line)";
    case Message::OffsetTooWide:
      return "the header list has byte offsets of more than eight digits (a message file of "
             "100000000 bytes or more), which a data file cannot hold";
    case Message::WorkFileFailed:
      return "work folder " + detail + ": a work file could not be written or read";
    case Message::DataFileAlreadyNew:
      return detail + ": already replaced, so it no longer matches the old thread list; run again";
  }
  return "";
}

}  // namespace

void report(Message message, const std::string& detail) {
  platform::writeStandardError(std::string(kProgram) + ": " + textOf(message, detail) + "\r\n");
}

void reportFile(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError(kProgram, error, path, systemError);
}

}  // namespace threadix
