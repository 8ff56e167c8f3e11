// Line copying through the reader's window.
#include "logfold/log_copy.h"

#include <algorithm>
#include <span>

int copyLine(LogReader& reader, OutputBuffer& out) {
  for (;;) {
    std::string_view rest = currentLine(reader);
    std::size_t limit =
        reader.pos < reader.refillAt ? std::min(rest.size(), reader.refillAt - reader.pos) : 0;
    std::size_t take = findLineEnd(reinterpret_cast<const unsigned char*>(rest.data()), limit);
    bool found = take < limit;
    if (!putBytes(out, rest.substr(0, take)))
      return -1;
    reader.pos += take;
    if (found || atEndOfLog(reader))
      break;
    if (reader.pos < reader.refillAt || refill(reader) < 0)
      return -1;
  }
  if (pastLineEnd(reader) < 0)
    return -1;
  return putLineEnd(out) ? 0 : -1;
}
