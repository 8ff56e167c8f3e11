// Header table fixtures for the in-process tests.
#include "table_fixture.h"

#include <stdexcept>

namespace threadix_test {

namespace {

// Sets up a header table with its list and spill files in a temporary directory, so that tests can
// look into it without running the program. One constructor builds the table from list bytes, the
// other fills it straight from records. slots and records then read it back through slotRecord.
void openSpill(testsupport::TempDir& dir, platform::File& spill) {
  if (!spill.open(dir.file("_TMP_T.DAT"), platform::OpenMode::ReadWriteCreate))
    throw std::runtime_error("cannot create the spill file");
}

}  // namespace

TableFixture::TableFixture(const std::string& listBytes) {
  testsupport::writeFile(dir.file("LIST.TXT"), listBytes);
  if (!list.open(dir.file("LIST.TXT"), platform::OpenMode::Read))
    throw std::runtime_error("cannot open the list");
  openSpill(dir, spill);
  // The result is stored, not thrown, so that a test can examine a build that fails.
  built = threadix::buildHeaderTable(list, spill, table);
}

TableFixture::TableFixture(const std::vector<threadix::HeaderRecord>& records) {
  openSpill(dir, spill);
  // The table points at this fixture's own spill member, so it must not be used after the fixture
  // is gone.
  table.spill = &spill;
  table.count = static_cast<std::uint32_t>(records.size());
  // The first kMemorySlots records stay in memory and the rest go to the spill file from position
  // 0.
  std::size_t inMemory = std::min<std::size_t>(records.size(), threadix::kMemorySlots);
  table.memory.assign(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(inMemory));
  std::vector<threadix::HeaderRecord> rest(records.begin() + static_cast<std::ptrdiff_t>(inMemory),
                                           records.end());
  if (!threadix::writeSpill(spill, 0, rest))
    throw std::runtime_error("cannot write the spill file");
  built.status = threadix::BuildStatus::Built;
}

std::vector<threadix::HeaderRecord> TableFixture::slots() {
  std::vector<threadix::HeaderRecord> all;
  for (std::uint32_t slot = 0; slot < table.count; ++slot)
    all.push_back(threadix::slotRecord(table, slot));
  return all;
}

std::vector<threadix::HeaderRecord> TableFixture::records() {
  std::vector<threadix::HeaderRecord> used;
  for (const threadix::HeaderRecord& record : slots()) {
    if (!threadix::isEmpty(record))
      used.push_back(record);
  }
  return used;
}

std::int64_t TableFixture::spillBytes() const {
  return spill.size();
}

}  // namespace threadix_test
