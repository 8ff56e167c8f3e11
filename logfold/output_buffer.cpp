// The output buffer.
#include "logfold/output_buffer.h"

#include <algorithm>
#include <cstring>

bool flushOutput(OutputBuffer& out) {
  if (out.failed)
    return false;
  if (out.used > 0) {
    if (!out.file.writeAll(std::span<const unsigned char>(out.bytes.data(), out.used)))
      out.failed = true;
  }
  out.used = 0;
  return !out.failed;
}

namespace {

// Writes a long run straight to the file, after the bytes that wait before it.
bool writeDirectly(OutputBuffer& out, std::span<const unsigned char> bytes) {
  if (!flushOutput(out))
    return false;
  if (!out.file.writeAll(bytes)) {
    out.failed = true;
    return false;
  }
  out.written += bytes.size();
  return true;
}

// A file that has taken a megabyte is a large one: larger writes from here on.
bool isLargeOutput(const OutputBuffer& out) {
  return out.written >= kLargeOutputAfter;
}

}  // namespace

bool putBytes(OutputBuffer& out, std::span<const unsigned char> bytes) {
  // A buffer that only counts never holds a byte, so it never writes.
  if (out.countOnly) {
    out.written += bytes.size();
    return true;
  }
  // (The bytes already waiting stay where they are: a resize keeps them.)
  if (isLargeOutput(out) && out.bytes.size() < kLargeOutputBuffer)
    out.bytes.resize(kLargeOutputBuffer);
  if (isLargeOutput(out) && bytes.size() >= kDirectWriteAt && !out.failed)
    return writeDirectly(out, bytes);
  while (!bytes.empty()) {
    if (out.failed)
      return false;
    std::size_t take = std::min(out.bytes.size() - out.used, bytes.size());
    std::memcpy(out.bytes.data() + out.used, bytes.data(), take);
    out.used += take;
    out.written += take;
    bytes = bytes.subspan(take);
    if (out.used >= out.bytes.size() && !flushOutput(out))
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
