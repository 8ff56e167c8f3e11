// The header index: reads a header list once, decides its layout from the first line that
// looks like a header, and fills the header table with one record per header line.
#pragma once

#include <cstdint>
#include <span>

#include "platform/file.h"
#include "threadix/header_table.h"

namespace threadix {

// The four layouts of header lists. The offset layouts begin each line with an eight-digit
// byte offset into the message file; the bare layouts begin with the message number.
enum class ListLayout { Offset5, Offset3, Bare5, Bare3 };

// Lines that begin this far into the list or further never decide the layout.
inline constexpr std::uint64_t kDetectionBytes = 2992;

// A number field: at most five bytes; blanks are skipped while the value is still zero,
// digits accumulate, and any other byte (or a blank once the value is not zero) ends it.
std::uint32_t readNumberField(std::span<const unsigned char> bytes);

enum class BuildStatus {
  Built,
  NoHeader,       // no line among those beginning in the first 2992 bytes passed the test
  TooLong,        // a header line lies beyond the line indexes a data file can hold
  OffsetTooWide,  // an offset of more than eight digits, which a data file cannot hold
  ReadFailed,     // the header list could not be read
  SpillFailed,    // the spill file could not be written
};

struct BuildResult {
  BuildStatus status = BuildStatus::NoHeader;
  ListLayout layout = ListLayout::Offset5;
  int systemError = 0;  // ReadFailed, SpillFailed: the system's reason
};

// Reads the header list from its current position (its start) and fills the table; records
// beyond the first 4095 go to the spill file, which must be open, empty and rewound.
BuildResult buildHeaderTable(platform::File& headerList, platform::File& spill, HeaderTable& table);

}  // namespace threadix
