/*
 * Finds one message's byte range in a log and writes the converted message to standard output. The
 * first bytes of the named file decide the route: a list leads from a line number to an entry,
 * while a log gets its lists prepared first and is then searched by start offset. Each route fills
 * the same MessagePlace, after which reading and conversion are shared. Failures are reported
 * where they are found, and their exit status is passed up unchanged.
 */
#include "mesview/print_message.h"

#include <optional>

#include "mesview/cache_store.h"
#include "mesview/exit_status.h"
#include "mesview/list_index.h"
#include "mesview/log_lists.h"
#include "mesview/message_range.h"
#include "mesview/pager_text.h"
#include "mesview/sjis_text.h"
#include "platform/ascii.h"
#include "platform/failure_report.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace mesview {

namespace {

constexpr std::string_view kProgram = "mesview";
// Kept as raw CP932 bytes because it is compared with list bytes that have not been converted.
constexpr std::string_view kInstructionStart = "\x81\x9a\x95\x5c\x8e\xa6";  // "★表示"

std::string withExtension(const std::string& path, const std::string& extension) {
  // A dot before the last slash belongs to a directory: for old.d/LIST nothing is cut, and the
  // result is old.d/LIST.LOG.
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                         ? path
                         : path.substr(0, dot);
  return stem + extension;
}

// The order of candidates is the order of preference; an empty string means none is a regular
// file.
std::string firstExisting(std::initializer_list<std::string> candidates) {
  for (const std::string& candidate : candidates) {
    if (platform::isRegularFile(candidate))
      return candidate;
  }
  return {};
}

// The message is the half-open byte range [start, end) of log.
struct MessagePlace {
  std::string log;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

int fail(const std::string& subject, const std::string& reason) {
  platform::reportFailure(kProgram, subject, reason);
  return kStatusFailed;
}

// Compares stored line numbers instead of indexing by line, so a line of the list that holds no
// message gives nullopt.
std::optional<ListEntry> entryOnLine(const ListIndex& index, std::uint64_t line) {
  for (const ListEntry& entry : index.entries) {
    if (entry.lineNumber == line)
      return entry;
  }
  return std::nullopt;
}

// The place of the message on the list's line `line` (operands[0] is the list); its log is
// the third operand, or else the log beside the list.
int placeOfListLine(const std::vector<std::string>& operands, const ListIndex& index,
                    std::uint64_t line, MessagePlace& place) {
  std::optional<ListEntry> entry = entryOnLine(index, line);
  if (!entry)
    return fail(operands[0], "line " + std::to_string(line) + " is no message line of the list");
  // An empty result from logForList is passed on as it is; printMessage turns it into a request to
  // name the log.
  place.log = operands.size() > 2 ? operands[2] : logForList(operands[0]);
  place.start = entry->start;
  place.end = entry->end;
  return kStatusSuccess;
}

int placeFromHeaderList(const std::vector<std::string>& operands, std::uint64_t line,
                        MessagePlace& place) {
  platform::File list;
  if (!list.open(operands[0], platform::OpenMode::Read))
    return fail(operands[0], "cannot be opened");
  return placeOfListLine(operands, readHeaderList(list), line, place);
}

int placeFromThreadList(const std::vector<std::string>& operands, std::uint64_t line,
                        MessagePlace& place) {
  // The data file is the fourth operand, so naming it means naming the log as well. It is settled
  // before either file is opened.
  std::string dataPath = operands.size() > 3 ? operands[3] : dataFileForList(operands[0]);
  if (dataPath.empty())
    return fail(operands[0],
                "no data file found beside the thread list; name it: "
                "mesview --print LIST LINE LOG DATA");
  platform::File list;
  platform::File data;
  if (!list.open(operands[0], platform::OpenMode::Read))
    return fail(operands[0], "cannot be opened");
  if (!data.open(dataPath, platform::OpenMode::Read))
    return fail(dataPath, "cannot be opened");
  return placeOfListLine(operands, readThreadList(list, data), line, place);
}

// Only an exact start counts: an offset inside a message is refused, not rounded down to its
// beginning.
int placeFromLog(const std::vector<std::string>& operands, std::uint64_t offset,
                 MessagePlace& place) {
  TabuloLibrary library;
  LogLists lists;
  std::string error;
  if (!prepareLogLists(operands[0], library, lists, error))
    return fail(operands[0], error);
  platform::File list;
  if (!list.open(lists.set.headerList, platform::OpenMode::Read))
    return fail(lists.set.headerList, "cannot be opened");
  ListIndex index = readHeaderList(list);
  for (const ListEntry& entry : index.entries) {
    if (entry.start == offset) {
      place.log = lists.realPath;
      place.start = entry.start;
      place.end = entry.end;
      return kStatusSuccess;
    }
  }
  return fail(operands[0], "no message begins at offset " + operands[1]);
}

int writeConverted(const std::string& bytes) {
  ShiftJisConverter converter(localeCodeset());
  // convert returns an empty string when there is no conversion, so without this test an empty
  // output would pass for success.
  if (!converter.ready())
    return fail("locale", "no conversion from CP932 to " + localeCodeset());
  std::string text = withUnixLineEnds(converter.convert(bytes));
  platform::File out = platform::File::borrow(1);
  if (!out.writeAll(text))
    return fail("standard output", "could not be written");
  return kStatusSuccess;
}

}  // namespace

ListFileKind kindOfFile(const std::string& firstBytes) {
  std::string_view start = firstBytes;
  // The instruction must stand on the first line; a log that merely begins with Ver is still a
  // log. When firstBytes has no newline, all of it counts as the first line.
  if (start.starts_with("Ver ") && start.find(kInstructionStart) != std::string_view::npos &&
      start.find(kInstructionStart) < start.find('\n'))
    return ListFileKind::HeaderList;
  if (start.starts_with("  ") && start.substr(2).starts_with(kInstructionStart))
    return ListFileKind::ThreadList;
  return ListFileKind::Log;
}

std::string logForList(const std::string& listPath) {
  std::string cached = sourceOfCachedList(listPath);
  if (!cached.empty())
    return cached;
  return firstExisting({withExtension(listPath, ".LOG"), withExtension(listPath, ".log")});
}

std::string dataFileForList(const std::string& listPath) {
  return firstExisting({withExtension(listPath, ".THD"), withExtension(listPath, ".DAT"),
                        withExtension(listPath, ".thd"), withExtension(listPath, ".dat")});
}

bool parseDecimal(const std::string& text, std::uint64_t& value) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 unsigned bits; twenty digits
  // could overflow.
  if (text.empty() || text.size() > 19)
    return false;
  // From here on a false return can leave the digits read so far in value: 12x leaves 12.
  value = 0;
  for (char byte : text) {
    if (!platform::isDigit(byte))
      return false;
    value = value * 10 + static_cast<std::uint64_t>(byte - '0');
  }
  return true;
}

int printMessage(const std::vector<std::string>& operands) {
  std::uint64_t number = 0;
  // Later code indexes operands[0] and operands[1] without checking, relying on this test.
  if (operands.size() < 2 || operands.size() > 4 || !parseDecimal(operands[1], number)) {
    platform::reportFailure(kProgram, "--print",
                            "give a list and a line number (mesview --print LIST LINE [LOG]) "
                            "or a log and a byte offset (mesview --print LOG OFFSET)");
    return kStatusUsage;
  }
  if (!platform::isRegularFile(operands[0]))
    return fail(operands[0],
                platform::pathExists(operands[0]) ? "not a regular file" : "no such file");
  MessagePlace place;
  int status = 0;
  switch (kindOfFile(readSmallFile(operands[0], 512))) {
    case ListFileKind::HeaderList:
      status = placeFromHeaderList(operands, number, place);
      break;
    case ListFileKind::ThreadList:
      status = placeFromThreadList(operands, number, place);
      break;
    case ListFileKind::Log:
      // Exactly two operands are accepted here because the log is already the first one.
      status = operands.size() == 2 ? placeFromLog(operands, number, place)
                                    : fail(operands[0], "is a log: give only its byte offset");
      break;
  }
  // The route has already reported its failure; this test relies on kStatusSuccess being zero.
  if (status != 0)
    return status;
  if (place.log.empty())
    return fail(operands[0], "which log is it a list of? name it: mesview --print LIST LINE LOG");
  platform::File log;
  if (!log.open(place.log, platform::OpenMode::Read))
    return fail(place.log, "cannot be opened");
  MessageBytes message = readMessageRange(log, place.start, place.end);
  if (message.error != RangeError::none)
    return fail(place.log, describeRangeError(message.error));
  return writeConverted(message.bytes);
}

}  // namespace mesview
