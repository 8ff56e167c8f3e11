// The messages of mescopy. The number in front of each names the file it is about, counted
// from the Title File (0) to the Data File (3).
#include "mescopy/messages.h"

#include <string>

#include "platform/system.h"

namespace mescopy {

namespace {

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
  }
  return "";
}

}  // namespace

void report(Message message) {
  std::string line = textOf(message);
  line += "\r\n";
  platform::writeStandardError(line);
}

}  // namespace mescopy
