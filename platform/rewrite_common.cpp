// The safe rewrite's system-free parts: the ends of a guard and a replacement, the work-file
// name form and the append session, which works through File alone.
#include "platform/rewrite_common.h"

#include <cerrno>
#include <span>

namespace platform {

// A guard and a replacement end with their owner, whatever the system.
GuardedFile::~GuardedFile() {
  releaseGuard(*this);
}

Replacement::~Replacement() {
  abandonReplacement(*this);
}

bool isWorkFileName(std::string_view name) {
  if (name.size() <= kWorkSuffix.size() + kTagDigits + 1 || !name.ends_with(kWorkSuffix))
    return false;
  std::string_view tag = name.substr(name.size() - kWorkSuffix.size() - kTagDigits, kTagDigits);
  if (name[name.size() - kWorkSuffix.size() - kTagDigits - 1] != '.')
    return false;
  return tag.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

GuardError placeAppend(AppendSession& session, std::int64_t size, std::int64_t writeAt,
                       bool created) {
  if (writeAt < 0 || writeAt > size)
    writeAt = size;
  std::int64_t tail = size - writeAt;
  if (tail > static_cast<std::int64_t>(session.overwritten.size())) {
    session.systemError = EINVAL;
    return GuardError::writeFailed;
  }
  session.writeAt = writeAt;
  session.overwrittenCount = static_cast<std::size_t>(tail);
  File& file = session.file;
  if (tail > 0 &&
      (file.seek(writeAt, SeekFrom::Start) != writeAt ||
       file.read(std::span(session.overwritten.data(), session.overwrittenCount)) != tail)) {
    session.systemError = errno;
    return GuardError::cannotOpen;
  }
  if (file.seek(writeAt, SeekFrom::Start) != writeAt) {
    session.systemError = errno;
    return GuardError::cannotOpen;
  }
  session.created = created;
  session.active = true;
  return GuardError::none;
}

GuardError finishAppend(AppendSession& session) {
  if (!session.active || !session.file.sync()) {
    session.systemError = errno;
    return GuardError::writeFailed;
  }
  return GuardError::none;
}

GuardError cutBackAppend(AppendSession& session) {
  if (!session.active)
    return GuardError::none;
  File& file = session.file;
  bool restored = file.truncate(session.writeAt) &&
                  file.seek(session.writeAt, SeekFrom::Start) == session.writeAt &&
                  file.writeAll(std::span<const unsigned char>(session.overwritten.data(),
                                                               session.overwrittenCount)) &&
                  file.sync();
  if (!restored)
    session.systemError = errno;
  session.active = false;
  file.close();
  return restored ? GuardError::none : GuardError::writeFailed;
}

GuardError closeAppend(AppendSession& session) {
  session.active = false;
  if (!session.file.close()) {
    session.systemError = errno;
    return GuardError::writeFailed;
  }
  return GuardError::none;
}

}  // namespace platform
