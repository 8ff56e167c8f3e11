// The 14336-byte output buffer.
#include "logfold/output_buffer.h"

#include <algorithm>

bool flushOutput(OutputBuffer& out) {
  if (out.failed)
    return false;
  if (!out.bytes.empty()) {
    if (!out.file.writeAll(out.bytes))
      out.failed = true;
    out.bytes.clear();
  }
  return !out.failed;
}

bool putBytes(OutputBuffer& out, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    if (out.failed)
      return false;
    std::size_t room = kOutputBufferSize - out.bytes.size();
    std::size_t take = std::min(room, bytes.size());
    out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
    out.written += take;
    bytes = bytes.subspan(take);
    if (out.bytes.size() >= kOutputBufferSize && !flushOutput(out))
      return false;
  }
  return !out.failed;
}

bool putBytes(OutputBuffer& out, std::string_view bytes) {
  return putBytes(out,
                  std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

bool putLineEnd(OutputBuffer& out) {
  return putBytes(out, std::string_view("\r\n"));
}
