// Tests of the sorter: the index sort on its own (order, duplicates, which copy survives, both
// sizes of index), then whole runs of the program on small logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "logfold/sort_index.h"
#include "support/program_runner.h"

namespace {

// An index made of keys; each entry's offset is its position, so a test sees which copy of a
// duplicated number survived.
std::vector<IndexEntry> indexOf(const std::vector<std::uint32_t>& keys) {
  std::vector<IndexEntry> entries;
  for (std::size_t i = 0; i < keys.size(); ++i)
    entries.push_back({keys[i], static_cast<std::int64_t>(i), 1});
  return entries;
}

// (key, original position) of the non-empty entries, after checking that the empty ones all
// stand behind them.
std::vector<std::pair<std::uint32_t, std::int64_t>> survivors(
    const std::vector<IndexEntry>& entries) {
  std::vector<std::pair<std::uint32_t, std::int64_t>> result;
  bool emptySeen = false;
  for (const IndexEntry& entry : entries) {
    if (entry.key == 0) {
      emptySeen = true;
      continue;
    }
    EXPECT_FALSE(emptySeen) << "a non-empty entry after an empty one";
    result.emplace_back(entry.key, entry.offset);
  }
  return result;
}

TEST(LogfoldSortIndex, SmallOrders) {
  struct Case {
    std::vector<std::uint32_t> keys;
    std::vector<std::pair<std::uint32_t, std::int64_t>> expected;
    bool changed;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{7}, {{7, 0}}, false},
      {{1, 2, 3}, {{1, 0}, {2, 1}, {3, 2}}, false},
      {{3, 2, 1}, {{1, 2}, {2, 1}, {3, 0}}, true},
      {{5, 3, 5}, {{3, 1}, {5, 2}}, true},
      {{4, 4}, {{4, 1}}, true},
      {{5, 5, 3}, {{3, 2}, {5, 1}}, true},
      // A hole left by the first duplicate is filled from the tail, which puts the later 2
      // ahead of the earlier one: here the earlier copy of 2 survives.
      {{1, 1, 2, 2}, {{1, 1}, {2, 2}}, true},
      {{2, 2, 1, 2}, {{1, 2}, {2, 1}}, true},
      // Numbers 65536 apart are different messages.
      {{66536, 1000}, {{1000, 1}, {66536, 0}}, true},
      {{1000, 66536, 131072}, {{1000, 0}, {66536, 1}, {131072, 2}}, false},
  };
  for (const Case& c : cases) {
    std::vector<IndexEntry> entries = indexOf(c.keys);
    EXPECT_EQ(sortIndex(entries), c.changed) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(survivors(entries), c.expected) << ::testing::PrintToString(c.keys);
  }
}

// Every short index ends sorted, one entry per key, no key lost.
TEST(LogfoldSortIndex, ShortIndexesEndSortedAndUnique) {
  std::mt19937 random(4);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint32_t> keys(random() % 40);
    for (auto& key : keys) key = 1 + random() % 25;
    std::vector<IndexEntry> entries = indexOf(keys);
    const bool changed = sortIndex(entries);
    const auto result = survivors(entries);
    const std::set<std::uint32_t> distinct(keys.begin(), keys.end());
    ASSERT_EQ(result.size(), distinct.size());
    auto expectedKey = distinct.begin();
    for (const auto& [key, position] : result) {
      EXPECT_EQ(key, *expectedKey++);
      EXPECT_EQ(keys[static_cast<std::size_t>(position)], key);
    }
    const bool wasInOrder =
        std::is_sorted(keys.begin(), keys.end()) && distinct.size() == keys.size();
    EXPECT_EQ(changed, !wasInOrder);
  }
}

// Beyond the exchange sort's size: sorted, one entry per key, the later copy surviving.
TEST(LogfoldSortIndex, LongIndexKeepsTheLaterCopy) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> keys;
  for (std::uint32_t n = 4500; n >= 1; --n) keys.push_back(n);
  for (int i = 0; i < 600; ++i) keys.push_back(1 + random() % 4500);
  keys.push_back(70036);  // 65536 above 4500
  std::vector<IndexEntry> entries = indexOf(keys);
  ASSERT_GT(entries.size(), kExchangeSortLimit);
  EXPECT_TRUE(sortIndex(entries));

  std::map<std::uint32_t, std::int64_t> lastCopy;
  for (std::size_t i = 0; i < keys.size(); ++i) lastCopy[keys[i]] = static_cast<std::int64_t>(i);
  const std::vector<std::pair<std::uint32_t, std::int64_t>> expected(lastCopy.begin(),
                                                                     lastCopy.end());
  EXPECT_EQ(survivors(entries), expected);
}

TEST(LogfoldSortIndex, LongIndexInOrderIsUnchanged) {
  std::vector<std::uint32_t> keys;
  for (std::uint32_t n = 1; n <= 5000; ++n) keys.push_back(n * 3);
  std::vector<IndexEntry> entries = indexOf(keys);
  EXPECT_FALSE(sortIndex(entries));
  EXPECT_EQ(survivors(entries).size(), keys.size());
  EXPECT_EQ(entries.front().offset, 0);
  EXPECT_EQ(entries.back().offset, 4999);
}

// ---- whole runs of logfold LOG -S ----

// A header of the H layout with message number n; tag tells copies of one number apart.
std::string hHeader(int n, const std::string& tag = "", const std::string& eol = "\r\n") {
  char line[80];
  std::snprintf(line, sizeof line, "%03d  [26/12/01 10:00]  ABC01234      subject %s", n,
                tag.c_str());
  return line + eol;
}

// A message of the H layout: its header and one body line.
std::string hMessage(int n, const std::string& tag = "", const std::string& eol = "\r\n") {
  return hHeader(n, tag, eol) + "body of " + std::to_string(n) + tag + eol;
}

// A header of the compact layout, whose numbers run to five digits.
std::string compactMessage(int n) {
  char line[80];
  std::snprintf(line, sizeof line, "%5d ABC01234  26/12/01 10:00 subject\r\nbody %d\r\n", n, n);
  return line;
}

struct SortRun {
  testsupport::RunResult result;
  std::string log;  // the log after the run
};

SortRun sortOnce(const testsupport::TempDir& dir, const std::string& name,
                 const std::string& contents) {
  testsupport::writeFile(dir.file(name), contents);
  const std::string logfold = testsupport::programPath("logfold");
  SortRun run;
  run.result = testsupport::runProgram(logfold, {dir.file(name), "-S"});
  run.log = testsupport::readFile(dir.file(name));
  return run;
}

TEST(LogfoldSort, RewritesBlocksByteForByteInNumberOrder) {
  const std::string preamble = "Welcome to the host\r\nHP>READ NEW\r\n";
  struct Case {
    const char* what;
    std::string log;
    std::string expected;
  };
  const Case cases[] = {
      {"5, 3, 5: the later copy of 5", hMessage(5, "a") + hMessage(3) + hMessage(5, "b"),
       hMessage(3) + hMessage(5, "b")},
      {"reverse order", hMessage(9) + hMessage(4) + hMessage(2),
       hMessage(2) + hMessage(4) + hMessage(9)},
      {"1, 1, 2, 2: the exchange sort keeps the second 1 and the first 2",
       hMessage(1, "a") + hMessage(1, "b") + hMessage(2, "a") + hMessage(2, "b"),
       hMessage(1, "b") + hMessage(2, "a")},
      {"in order but for a duplicate", hMessage(1) + hMessage(2, "a") + hMessage(2, "b"),
       hMessage(1) + hMessage(2, "b")},
      {"the preamble is left out", preamble + hMessage(7) + hMessage(6), hMessage(6) + hMessage(7)},
      {"line ends stay as they were",
       hMessage(8, "", "\n") + hMessage(3, "", "\r") + hMessage(5, "", "\r\n"),
       hMessage(3, "", "\r") + hMessage(5, "", "\r\n") + hMessage(8, "", "\n")},
      {"a marker line ends a block; what follows it up to the next header is lost",
       hMessage(4) + "HP>\r\nstray text\r\n" + hMessage(2) + "HP>READ NEW\r\n",
       hMessage(2) + hMessage(4)},
      {"a prompt followed by more text is no marker line",
       hMessage(4) + "HP>READ OLD\r\n" + hMessage(2),
       hMessage(2) + hMessage(4) + "HP>READ OLD\r\n"},
      {"an unended last line that stays last is copied up to the end",
       hMessage(5) + hMessage(3) + hHeader(7) + "last line",
       hMessage(3) + hMessage(5) + hHeader(7) + "last line"},
      {"an unended last line that moves up gets a line end, so the next header stays a header",
       hMessage(5) + hMessage(3) + hHeader(4) + "last line",
       hMessage(3) + hHeader(4) + "last line\r\n" + hMessage(5)},
      {"the end-of-file mark stays at the end of the log", hMessage(5) + hMessage(3) + "\x1a",
       hMessage(3) + hMessage(5) + "\x1a"},
      {"an unended line before the end-of-file mark", hMessage(5) + hHeader(3) + "last\x1a",
       hHeader(3) + "last\r\n" + hMessage(5) + "\x1a"},
      {"numbers 65536 apart are different messages", compactMessage(66536) + compactMessage(1000),
       compactMessage(1000) + compactMessage(66536)},
      {"65536 is a message number like any other", compactMessage(65536) + compactMessage(3),
       compactMessage(3) + compactMessage(65536)},
      {"a prompt at the very end of the log, without a line end, is a marker line",
       hMessage(4) + hMessage(2) + "HP>", hMessage(2) + hMessage(4)},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const SortRun run = sortOnce(dir, "MES00.LOG", c.log);
    EXPECT_EQ(run.result.status, 0) << c.what;
    EXPECT_EQ(run.result.out, "") << c.what;
    EXPECT_EQ(run.log, c.expected) << c.what;
    EXPECT_FALSE(testsupport::fileExists(dir.file("_LOGFOLD.DAT"))) << c.what;
  }
}

TEST(LogfoldSort, PlainLayoutKeepsTerminatorLines) {
  auto plain = [](int n) {
    char header[80];
    std::snprintf(header, sizeof header, "%03d/001   ABC01234 subject\r\n", n);
    return std::string(header) + " 01    26/12/01 10:00\r\nbody\r\n \x08\r\n";
  };
  testsupport::TempDir dir;
  const SortRun run = sortOnce(dir, "MES00.LOG", plain(12) + "\x81\x84\r\nlost\r\n" + plain(11));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.log, plain(11) + plain(12));
}

// The log's messages in the order the manifest of loggen lists them: number, start, end.
struct ManifestEntry {
  int number;
  std::int64_t start;
  std::int64_t end;
};

std::vector<ManifestEntry> readManifest(const std::string& path) {
  std::vector<ManifestEntry> entries;
  std::istringstream in(testsupport::readFile(path));
  ManifestEntry entry{};
  while (in >> entry.number >> entry.start >> entry.end) entries.push_back(entry);
  return entries;
}

// The sorted log the manifest predicts: each number once, the later copy, in number order.
std::string expectedSortedLog(const std::string& log, const std::vector<ManifestEntry>& entries) {
  std::map<int, ManifestEntry> last;
  for (const ManifestEntry& entry : entries) last[entry.number] = entry;
  std::string expected;
  for (const auto& [number, entry] : last)
    expected += log.substr(static_cast<std::size_t>(entry.start),
                           static_cast<std::size_t>(entry.end - entry.start));
  return expected;
}

TEST(LogfoldSort, LongLogsAreSortedWhole) {
  struct Case {
    std::vector<std::string> loggenArgs;
  };
  const Case cases[] = {
      {{"--layout", "plain", "--count", "4500", "--order", "desc"}},
      {{"--layout", "compact", "--count", "4000", "--order", "shuffle", "--seed", "3"}},
      {{"--layout", "h", "--count", "900", "--order", "shuffle", "--dup-every", "7"}},
      {{"--layout", "plain", "--count", "6000", "--order", "shuffle", "--dup-every", "5", "--seed",
        "9"}},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    std::vector<std::string> args = c.loggenArgs;
    args.insert(args.end(), {"--out", dir.file("MES00.LOG"), "--index", dir.file("manifest")});
    testsupport::generateLog(args);
    const std::string log = testsupport::readFile(dir.file("MES00.LOG"));
    const std::vector<ManifestEntry> manifest = readManifest(dir.file("manifest"));
    ASSERT_FALSE(manifest.empty());
    const std::string logfold = testsupport::programPath("logfold");
    const testsupport::RunResult result =
        testsupport::runProgram(logfold, {dir.file("MES00.LOG"), "-S"});
    const std::string what = ::testing::PrintToString(c.loggenArgs);
    EXPECT_EQ(result.status, 0) << what;
    const std::string sorted = testsupport::readFile(dir.file("MES00.LOG"));
    EXPECT_TRUE(sorted == expectedSortedLog(log, manifest)) << what;
  }
}

TEST(LogfoldSort, LogInOrderIsLeftUntouched) {
  testsupport::TempDir dir;
  const std::string path = dir.file("MES00.LOG");
  // Markers and a preamble would be dropped by a rewrite; a log in order keeps them.
  const std::string log = "banner\r\n" + hMessage(1) + "HP>\r\n" + hMessage(2) + hMessage(300);
  testsupport::writeFile(path, log);
  const auto past = std::filesystem::last_write_time(path) - std::chrono::hours(24);
  std::filesystem::last_write_time(path, past);
  const std::int64_t before = testsupport::modificationTimeNs(path);
  const std::string logfold = testsupport::programPath("logfold");
  const testsupport::RunResult result = testsupport::runProgram(logfold, {path, "-S"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(testsupport::readFile(path), log);
  EXPECT_EQ(testsupport::modificationTimeNs(path), before);
  EXPECT_FALSE(testsupport::fileExists(dir.file("_LOGFOLD.DAT")));
}

TEST(LogfoldSort, RefusalsLeaveTheLogAsItWas) {
  // An M-layout log whose later headers carry numbers too large for 32 bits: they cannot be
  // ordered faithfully.
  const std::string mFirst = "01  first subject     ABC01234          26/12/01 10:00\r\nbody\r\n";
  const std::string mHuge = "12345678901 subject   ABC01234          26/12/01 10:00\r\nbody\r\n";
  struct Case {
    const char* what;
    std::string name;
    std::string log;
    std::string message;
  };
  const Case cases[] = {
      {"no header", "MES00.LOG", "just text\r\nno header here\r\n", "file title err\r\n"},
      {"number beyond 32 bits", "MES00.LOG", mFirst + mHuge + mFirst, "infile err\r\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const SortRun run = sortOnce(dir, c.name, c.log);
    EXPECT_EQ(run.result.status, 255) << c.what;
    EXPECT_EQ(run.result.out, c.message) << c.what;
    EXPECT_EQ(run.log, c.log) << c.what;
  }
  testsupport::TempDir dir;
  const std::string logfold = testsupport::programPath("logfold");
  const testsupport::RunResult missing =
      testsupport::runProgram(logfold, {dir.file("MISSING.LOG"), "-S"});
  EXPECT_EQ(missing.status, 255);
  EXPECT_EQ(missing.out, "non file err\r\n");
}

// Every write, sync and rename of the sort fails in turn: each failed run reports the failure
// and leaves the log byte for byte as it was; the run that gets through sorts it.
TEST(LogfoldSort, FailedWriteSyncOrRenameNeverLosesTheLog) {
  testsupport::TempDir dir;
  const std::string path = dir.file("MES00.LOG");
  std::string log;
  for (int n = 400; n >= 1; --n) log += hMessage(n, std::string(60, 'x'));
  std::string sorted;
  for (int n = 1; n <= 400; ++n) sorted += hMessage(n, std::string(60, 'x'));
  const std::string logfold = testsupport::programPath("logfold");
  int k = 1;
  for (;; ++k) {
    testsupport::writeFile(path, log);
    bool injected = false;
    const testsupport::RunResult result =
        testsupport::runWithFault(logfold, {path, "-S"}, "write,fsync,rename", k, injected);
    if (!injected) {
      EXPECT_EQ(result.status, 0);
      EXPECT_TRUE(testsupport::readFile(path) == sorted);
      break;
    }
    if (result.status == 0) {
      // Only the sync of the directory after the rename may fail without failing the run.
      EXPECT_TRUE(testsupport::readFile(path) == sorted) << k;
    } else {
      EXPECT_EQ(result.status, 255) << k;
      EXPECT_EQ(result.out, "main out err\r\n") << k;
      EXPECT_TRUE(testsupport::readFile(path) == log) << k;
    }
    EXPECT_FALSE(testsupport::fileExists(dir.file("_LOGFOLD.DAT"))) << k;
    ASSERT_LT(k, 1000);
  }
  // The log is larger than the output buffer, so the failures hit writes in mid-copy too.
  EXPECT_GT(k, 4);
}

}  // namespace
