// Line copying through the reader's window.
#include "logfold/log_copy.h"

#include <algorithm>
#include <span>

namespace {

constexpr char kEndOfFileMark = '\x1a';

}  // namespace

int copyLine(LogReader& reader, OutputBuffer& out) {
  bool hasText = false;
  bool markAtEnd = false;
  for (;;) {
    std::string_view rest = currentLine(reader);
    std::size_t limit =
        reader.pos < reader.refillAt ? std::min(rest.size(), reader.refillAt - reader.pos) : 0;
    std::size_t take = findLineEnd(reinterpret_cast<const unsigned char*>(rest.data()), limit);
    bool found = take < limit;
    std::string_view chunk = rest.substr(0, take);
    // The end-of-file mark that ends the log stays its last byte, after the line end.
    if (!found && readOffset(reader) + static_cast<std::int64_t>(take) >= reader.size &&
        !chunk.empty() && chunk.back() == kEndOfFileMark) {
      chunk.remove_suffix(1);
      markAtEnd = true;
    }
    hasText = hasText || !chunk.empty();
    if (!putBytes(out, chunk))
      return -1;
    reader.pos += take;
    if (found || atEndOfLog(reader))
      break;
    if (reader.pos < reader.refillAt || refill(reader) < 0)
      return -1;
  }
  if (pastLineEnd(reader) < 0)
    return -1;
  if ((hasText || !markAtEnd) && !putLineEnd(out))
    return -1;
  if (markAtEnd && !putBytes(out, std::string_view(&kEndOfFileMark, 1)))
    return -1;
  return 0;
}
