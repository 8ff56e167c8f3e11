// The listing behind -L: prints the files, the log stems or the subdirectories of a directory,
// one name a line, for a front-end program.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/buffered_io.h"

// What listDirectory did. A run ends with status 0 when it listed names or had none to list,
// and fails when the names it had could not be written (a full disk, say).
enum ListingResult {
  kListed,
  kNothingListed,
  kListingUnwritten,  // said on standard error
};

// Lists directory as the switch value asks.
ListingResult listDirectory(const std::string& directory, int switchValue);

// What a switch value asks for: which names, and whether they are sorted.
enum class ListingKind { WholeNames, LogStems, Subdirectories };

struct ListingRequest {
  ListingKind kind = ListingKind::WholeNames;
  bool sorted = false;
};

ListingRequest listingRequestOf(int switchValue);

// The lines of the listing, each a name followed by CR LF, in the order they are printed.
// Empty when the directory is named by an empty text, cannot be read or holds nothing to list.
std::vector<std::string> collectListing(const std::string& directory, ListingRequest request);

// Writes the lines and flushes; false when a write failed.
bool writeListing(std::span<const std::string> lines, platform::BufferedWriter& out);
