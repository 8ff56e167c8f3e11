// Tests of the reply-tree walk in process: the walk file's form, and the fast walk against the
// reference walk, whose every search scans the table to its end.
#include "threadix/reply_walk.h"

#include <gtest/gtest.h>

#include <random>

#include "table_fixture.h"
#include "threadix/header_sort.h"

namespace threadix_test {
namespace {

using threadix::HeaderRecord;
using threadix::WalkMethod;

std::string walkBytes(TableFixture& fixture, std::uint32_t number, bool whole, WalkMethod method) {
  platform::File walk;
  std::string path = fixture.dir.file(method == WalkMethod::Fast ? "FAST.DAT" : "REF.DAT");
  EXPECT_TRUE(walk.open(path, platform::OpenMode::ReadWriteCreate));
  threadix::WalkStatus status = threadix::WalkStatus::NotFound;
  if (number != 0)
    status = threadix::walkThread(fixture.table, walk, number, whole, method);
  if (status == threadix::WalkStatus::NotFound)
    status = threadix::walkAll(fixture.table, walk, method);
  EXPECT_EQ(status, threadix::WalkStatus::Written);
  walk.close();
  return testsupport::readFile(path);
}

TEST(ThreadixWalk, WalkFileHoldsEntriesThenTheEndByte) {
  TableFixture fixture(std::vector<HeaderRecord>{{7, 0, 1234567890123ull, 99999}, {8, 7, 5, 1}});
  std::string bytes = walkBytes(fixture, 0, false, WalkMethod::Fast);
  ASSERT_EQ(bytes.size(), 2 * threadix::kWalkEntryBytes + 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0xFF);
  threadix::WalkEntry first =
      threadix::decodeEntry(std::span<const unsigned char, threadix::kWalkEntryBytes>(
          reinterpret_cast<const unsigned char*>(bytes.data()), threadix::kWalkEntryBytes));
  EXPECT_EQ(first.level, 0);
  EXPECT_EQ(first.offset, 1234567890123ull);
  EXPECT_EQ(first.lineIndex, 99999u);
  EXPECT_EQ(bytes[threadix::kWalkEntryBytes], 1);  // the reply's level
  // Every slot is empty once listed.
  EXPECT_TRUE(fixture.records().empty());
}

TEST(ThreadixWalk, TableOfEmptySlotsGivesOnlyTheEndByte) {
  TableFixture fixture(std::vector<HeaderRecord>(5000, HeaderRecord{}));
  EXPECT_EQ(walkBytes(fixture, 0, false, WalkMethod::Fast), "\xFF");
}

// Tables of random forests: parents mostly a little below, some far, absent, above or the
// message itself.
std::vector<HeaderRecord> randomTable(std::mt19937& random, std::uint32_t count,
                                      std::uint32_t numberRange) {
  std::vector<HeaderRecord> records;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t number = 1 + random() % numberRange;
    std::uint32_t roll = random() % 8;
    std::uint32_t parent = 0;
    if (roll < 5 && number > 1)
      parent = number - 1 - random() % std::min<std::uint32_t>(number - 1, 30);
    else if (roll == 5)
      parent = 1 + random() % numberRange;
    else if (roll == 6 && random() % 8 == 0)
      parent = number;  // a message naming itself
    records.push_back({number, parent, i * 100ull, i});
  }
  return records;
}

TEST(ThreadixWalk, FastWalkWritesWhatTheReferenceWalkWrites) {
  std::mt19937 random(99);
  struct Shape {
    std::uint32_t count;
    std::uint32_t numberRange;
  } shapes[] = {{50, 60}, {300, 200}, {4095, 5000}, {4500, 9000}, {5000, 4000}};
  for (const Shape& shape : shapes) {
    for (int round = 0; round < 3; ++round) {
      std::vector<HeaderRecord> records = randomTable(random, shape.count, shape.numberRange);
      for (bool sorted : {true, false}) {
        // Thread number 0 lists everything; others list one thread, with and without M.
        std::uint32_t number = round == 0 ? 0 : records[random() % records.size()].number;
        bool whole = round == 2;
        TableFixture fast(records);
        TableFixture reference(records);
        if (sorted) {
          ASSERT_TRUE(threadix::sortHeaderTable(fast.table));
          ASSERT_TRUE(threadix::sortHeaderTable(reference.table));
        }
        ASSERT_EQ(walkBytes(fast, number, whole, WalkMethod::Fast),
                  walkBytes(reference, number, whole, WalkMethod::Reference))
            << shape.count << " sorted " << sorted << " number " << number;
      }
    }
  }
}

}  // namespace
}  // namespace threadix_test
