// In-process fixtures for the header table: a header list file and a spill file in a
// temporary directory, and access to every slot of the built table.
#pragma once

#include <string>
#include <vector>

#include "platform/file.h"
#include "support/program_runner.h"
#include "threadix/header_index.h"
#include "threadix/header_table.h"

namespace threadix_test {

struct TableFixture {
  testsupport::TempDir dir;
  platform::File list;
  platform::File spill;
  threadix::HeaderTable table;
  threadix::BuildResult built;

  // Builds the table from the bytes of a header list.
  explicit TableFixture(const std::string& listBytes);
  // A table holding exactly these records (slots beyond 4094 in the spill file).
  explicit TableFixture(const std::vector<threadix::HeaderRecord>& records);

  std::vector<threadix::HeaderRecord> slots();
  std::vector<threadix::HeaderRecord> records();  // the non-empty slots in table order
  std::int64_t spillBytes() const;
};

}  // namespace threadix_test
