// The failure texts of threadix, in one place.
#include "threadix/messages.h"

#include <cstdio>

#include "platform/failure_report.h"
#include "platform/system.h"
#include "threadix/header_index.h"

namespace threadix {

namespace {

// Builds the one-line messages for failed runs and sends them to standard error under the name in
// kProgram. The fixed texts come from textOf and are written directly by report, while the other
// reporters pass a path or label and a reason to the platform's failure functions. Refusing a
// header list takes an extra step: evidenceOf describes the file's first bytes, quoting what
// shownStart accepts. Nothing is kept between calls, and system error numbers arrive as arguments,
// so callers must save errno before it changes.
constexpr std::string_view kProgram = "threadix";
// The evidence shows at most this many bytes of the file's first line.
constexpr std::size_t kEvidenceBytes = 24;

std::string textOf(Message message, const std::string& detail) {
  switch (message) {
    case Message::OutputIsHeaderList:
      return "the thread list and the data file must not be the header list";
    case Message::OutputsAreOneFile:
      return "the thread list and the data file must be two different files";
    case Message::TooManyLines:
      return detail + ": has more lines than a data file can number (99999 after its first line)";
    case Message::OffsetTooWide:
      return detail +
             ": has byte offsets of more than eight digits (a message file of 100000000 bytes "
             "or more), which a data file cannot hold";
    case Message::DataFileAlreadyNew:
      return detail + ": already replaced, so it no longer matches the old thread list; run again";
  }
  // With no default case above, a compiler that checks switches can point out a new enumerator
  // without a text.
  return "";
}

bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

bool isTextByte(unsigned char byte) {
  // Control bytes fail here, so a quoted line cannot break the message in two; single-byte
  // katakana (0xA1 to 0xDF) pass.
  return byte >= 0x20 && byte != 0x7F && !isLeadByte(byte);
}

// The text at the start of the first line, whole characters only (a Shift-JIS character is
// never cut), and whether that is the whole first line.
std::string shownStart(const std::string& beginning, bool& wholeLine) {
  std::size_t at = 0;
  while (at < beginning.size() && at < kEvidenceBytes) {
    auto byte = static_cast<unsigned char>(beginning[at]);
    if (isTextByte(byte)) {
      ++at;
    } else if (isLeadByte(byte) && at + 1 < beginning.size() && at + 2 <= kEvidenceBytes &&
               isTrailByte(static_cast<unsigned char>(beginning[at + 1]))) {
      // Both bytes must fit: with 23 bytes accepted, a two-byte character would end at 25, past
      // the limit of 24, so the quote stops at 23.
      at += 2;
    } else {
      break;
    }
  }
  // The size test comes first and keeps the index in range. A 30-byte ASCII line stops at 24 with
  // more text following, so it counts as cut.
  wholeLine = at == beginning.size() || beginning[at] == '\r' || beginning[at] == '\n';
  return beginning.substr(0, at);
}

std::string evidenceOf(const std::string& beginning) {
  if (beginning.empty())
    return "it is empty";
  std::string evidence =
      "no header line in its first " + std::to_string(kDetectionBytes) + " bytes; ";
  bool wholeLine = false;
  std::string shown = shownStart(beginning, wholeLine);
  // Nothing can be quoted when the first byte is a control byte, a line end included, or a lead
  // byte without a valid trail byte.
  if (shown.empty()) {
    char hex[8];
    // The cast stops a signed char from being sign-extended, so a zero byte prints as 0x00 and
    // 0xFF stays two digits.
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(beginning[0]));
    return evidence + "it begins with the byte " + hex;
  }
  return evidence + "it begins \"" + shown + (wholeLine ? "\"" : "...\"");
}

}  // namespace

void report(Message message, const std::string& detail) {
  platform::writeStandardError(std::string(kProgram) + ": " + textOf(message, detail) + "\r\n");
}

void reportFile(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError(kProgram, error, path, systemError);
}

void reportSystem(const std::string& path, int systemError) {
  platform::reportSystemFailure(kProgram, path, systemError);
}

void reportCannotRead(const std::string& path, int systemError) {
  platform::reportFailure(kProgram, path, "cannot be read: " + platform::systemReason(systemError));
}

// The work files have no names, so the directory stands in for a path.
void reportWorkFolder(const std::string& directory, int systemError) {
  platform::reportSystemFailure(kProgram, "work folder " + directory, systemError);
}

void reportNotAHeaderList(const std::string& path, const std::string& beginning) {
  platform::reportFailure(kProgram, path, "not a header list (" + evidenceOf(beginning) + ")");
}

void reportArgumentCount(std::size_t count) {
  platform::reportFailure(kProgram, "command line",
                          std::to_string(count) +
                              " arguments; give headerlist threadlist datafile workfolder "
                              "[threadnumber], after the switch if any (see threadix --help)");
}

}  // namespace threadix
