// Printing the fixed texts.
#include "ageoff/messages.h"

#include "platform/system.h"

namespace ageoff {

void printMessage(std::string_view text, const std::string& path) {
  std::string line(text);
  if (!path.empty())
    line += " " + path;
  line += "\r\n";
  // Nothing further can be reported when standard output itself fails.
  platform::writeStandardOutput(line);
}

}  // namespace ageoff
