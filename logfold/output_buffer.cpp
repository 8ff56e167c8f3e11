// The 14336-byte output buffer.
#include "logfold/output_buffer.h"

#include <algorithm>
#include <cstring>

bool flushOutput(OutputBuffer& out) {
  if (out.failed)
    return false;
  if (out.used > 0 && !out.countOnly) {
    if (!out.file.writeAll(std::span<const unsigned char>(out.bytes.data(), out.used)))
      out.failed = true;
  }
  out.used = 0;
  return !out.failed;
}

bool putBytes(OutputBuffer& out, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    if (out.failed)
      return false;
    std::size_t take = std::min(kOutputBufferSize - out.used, bytes.size());
    std::memcpy(out.bytes.data() + out.used, bytes.data(), take);
    out.used += take;
    out.written += take;
    bytes = bytes.subspan(take);
    if (out.used >= kOutputBufferSize && !flushOutput(out))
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
