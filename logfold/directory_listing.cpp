// The directory listing: the names of a directory's files, the stems of its logs or the names
// of its subdirectories, one a line with CR LF, optionally sorted by their bytes.
//
// The table of names grows with the directory, so no name is ever left out, and names are
// written whole: a shortened name would name a file that does not exist.
#include "logfold/directory_listing.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "logfold/messages.h"
#include "logfold/thresholds.h"
#include "platform/directory_search.h"
#include "platform/failure_report.h"
#include "platform/file.h"

namespace {

constexpr std::string_view kLogExtension = ".LOG";

std::string_view searchPatternOf(ListingKind kind) {
  return kind == ListingKind::LogStems ? "*.LOG" : "*.*";
}

// The name a match is listed under, or an empty text when the match is not listed.
std::string_view listedName(const platform::DirectoryEntry& entry, ListingKind kind) {
  const std::string_view name = entry.name;
  switch (kind) {
    case ListingKind::WholeNames:
      return entry.kind == platform::EntryKind::File ? name : std::string_view();
    case ListingKind::LogStems:
      // The pattern guarantees the name ends with the extension in some letter case; the
      // stem is what comes before it, so stem + ".LOG" names the log again.
      if (entry.kind != platform::EntryKind::File || name.starts_with('.') ||
          name.size() <= kLogExtension.size())
        return {};
      return name.substr(0, name.size() - kLogExtension.size());
    case ListingKind::Subdirectories:
      if (entry.kind != platform::EntryKind::Directory || name.starts_with('.'))
        return {};
      return name;
  }
  return {};
}

// Byte order of the lines with their CR LF, bytes taken as unsigned.
bool precedes(const std::string& left, const std::string& right) {
  return std::lexicographical_compare(
      left.begin(), left.end(), right.begin(), right.end(),
      [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

}  // namespace

ListingRequest listingRequestOf(int switchValue) {
  ListingRequest request;
  if ((switchValue & kNameBit) == 0)
    request.kind = ListingKind::Subdirectories;
  else if ((switchValue & kStemsBit) != 0)
    request.kind = ListingKind::LogStems;
  request.sorted = (switchValue & kSortedBit) != 0;
  return request;
}

std::vector<std::string> collectListing(const std::string& directory, ListingRequest request) {
  std::vector<std::string> lines;
  if (directory.empty()) {
    platform::reportFailure("logfold", "\"\"", "an empty directory name; nothing to list");
    return lines;
  }
  std::vector<platform::DirectoryEntry> entries;
  // A directory that cannot be read lists what was found before the failure, if anything, and
  // says why on standard error; the run still ends with status 0, as for an empty directory.
  errno = 0;
  if (!platform::searchDirectory(directory, searchPatternOf(request.kind), entries))
    platform::reportSystemFailure("logfold", directory, errno);
  for (const platform::DirectoryEntry& entry : entries) {
    const std::string_view name = listedName(entry, request.kind);
    if (name.empty())
      continue;
    std::string line(name);
    line.append(kLineEnd);
    lines.push_back(std::move(line));
  }
  if (request.sorted)
    std::stable_sort(lines.begin(), lines.end(), precedes);
  return lines;
}

bool writeListing(std::span<const std::string> lines, platform::BufferedWriter& out) {
  for (const std::string& line : lines) out.put(line);
  return out.flush();
}

ListingResult listDirectory(const std::string& directory, int switchValue) {
  const std::vector<std::string> lines = collectListing(directory, listingRequestOf(switchValue));
  if (lines.empty())
    return kNothingListed;
  platform::File standardOutput = platform::File::borrow(1);
  platform::BufferedWriter out(standardOutput);
  if (writeListing(lines, out))
    return kListed;
  reportUnwrittenOutput("the listing", errno);
  return kListingUnwritten;
}
