// The road of one log through every tool, on generated logs of the plain and the H layout:
// list its headers, thread them, mark lines, carry the marks over, copy and delete the marked
// messages, age the log and list it again. Each test checks what one tool hands to the next
// against the generator's manifest and the log's own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "road_files.h"
#include "support/program_runner.h"

namespace {

using road::DataFile;
using road::HeaderList;
using road::ManifestEntry;
using testsupport::programPath;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::writeFile;

// Runs a built program in the directory; a failure is reported with its output.
bool ranIn(const testsupport::TempDir& dir, const std::string& program,
           const std::vector<std::string>& args) {
  testsupport::RunOptions options;
  options.workingDirectory = dir.path();
  RunResult run = testsupport::runProgram(programPath(program), args, options);
  if (run.status == 0)
    return true;
  std::string line = program;
  for (const std::string& arg : args) line += " " + arg;
  ADD_FAILURE() << line << " ended with status " << run.status << "\n" << run.out << run.err;
  return false;
}

// The log without the byte ranges, which are in ascending order and do not overlap.
std::string withoutRanges(const std::string& log,
                          const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
  std::string rest;
  std::uint64_t from = 0;
  for (const auto& [start, end] : ranges) {
    rest += log.substr(from, start - from);
    from = end;
  }
  return rest + log.substr(from);
}

struct RoadLayout {
  const char* name;
  std::vector<std::string> generatorOptions;
  char listType;  // tabulo's type letter
  bool hLayout;   // the reply numbers and the ageoff option follow the H layout
};

void PrintTo(const RoadLayout& layout, std::ostream* out) {
  *out << layout.name;
}

const RoadLayout kLayouts[] = {
    // Three-digit headers of both forms and five-digit headers (numbers 985 to 1024), long
    // body lines, passages, a banner and host prompts between messages.
    {"plain",
     {"--layout", "plain", "--first", "985", "--plain-form2-every", "4", "--passage-every", "5",
      "--long-line-every", "6", "--long-line-bytes", "350"},
     'm',
     false},
    {"h", {"--layout", "h", "--long-line-every", "7", "--long-line-bytes", "350"}, 'h', true},
};

class RoadTest : public testing::TestWithParam<RoadLayout> {
 protected:
  void SetUp() override {
    std::vector<std::string> args = GetParam().generatorOptions;
    args.insert(args.end(), {"--count", "40", "--reply-every", "2", "--banner", "--markers",
                             "--oldest-days", "60", "--newest-days", "0", "--seed", "11", "--out",
                             dir_.file("MES00.LOG"), "--index", dir_.file("MES00.IDX")});
    ASSERT_TRUE(ran("loggen", args));
    log_ = readFile(dir_.file("MES00.LOG"));
    manifest_ = road::parseManifest(readFile(dir_.file("MES00.IDX")));
    ASSERT_EQ(manifest_.size(), 40u);
    std::filesystem::create_directory(dir_.file("work"));
    ASSERT_TRUE(listAndThread("MES00.LOG", "MES00"));
    list_ = road::parseHeaderList(readFile(dir_.file("MES00.LST")));
    data_ = road::parseDataFile(readFile(dir_.file("MES00.DAT")));
    ASSERT_TRUE(list_.wellFormed);
    ASSERT_TRUE(data_.wellFormed);
  }

  bool ran(const std::string& program, const std::vector<std::string>& args) {
    return ranIn(dir_, program, args);
  }

  // tabulo writes STEM.LST from LOG, threadix STEM.THR and STEM.DAT from that list.
  bool listAndThread(const std::string& log, const std::string& stem) {
    std::string command =
        std::string("-t") + GetParam().listType + " -I" + log + " -O" + stem + ".LST";
    return ran("tabulo", {command}) &&
           ran("threadix", {stem + ".LST", stem + ".THR", stem + ".DAT", "work/"});
  }

  const ManifestEntry* messageAt(std::uint64_t offset) const {
    for (const ManifestEntry& entry : manifest_)
      if (entry.header == offset)
        return &entry;
    return nullptr;
  }

  const ManifestEntry* messageNumbered(unsigned number) const {
    for (const ManifestEntry& entry : manifest_)
      if (entry.number == number)
        return &entry;
    return nullptr;
  }

  std::string messageBytes(const ManifestEntry& entry) const {
    return log_.substr(entry.header, entry.end - entry.header);
  }

  // Thread-list lines a user marks: the first thread start that has replies, a reply in a
  // later thread, and the last line. Numbers count from 1 after the instruction line.
  std::vector<std::size_t> chosenLines() const {
    std::vector<std::size_t> lines;
    const auto& entries = data_.lines;
    std::size_t root = entries.size();
    for (std::size_t k = 0; k + 1 < entries.size(); ++k)
      if (entries[k].level == 0 && entries[k + 1].level > 0) {
        root = k;
        break;
      }
    if (root == entries.size())
      return lines;
    lines.push_back(root + 1);
    std::size_t k = root + 1;
    while (k < entries.size() && entries[k].level > 0) ++k;
    for (; k < entries.size(); ++k)
      if (entries[k].level > 0) {
        lines.push_back(k + 1);
        break;
      }
    if (lines.back() != entries.size())
      lines.push_back(entries.size());
    return lines;
  }

  // The log's bytes of the data-file ranges of the given thread-list lines, in log order.
  std::string rangesInLogOrder(const std::set<std::size_t>& lines) const {
    std::vector<road::DataLine> ranges;
    for (std::size_t line : lines) ranges.push_back(data_.lines[line - 1]);
    std::sort(ranges.begin(), ranges.end(),
              [](const road::DataLine& a, const road::DataLine& b) { return a.start < b.start; });
    std::string bytes;
    for (const road::DataLine& range : ranges)
      bytes += log_.substr(range.start, range.end - range.start);
    return bytes;
  }

  bool markThreadList(const std::vector<std::size_t>& lines) {
    writeFile(dir_.file("MES00.THR"),
              road::markThreadList(readFile(dir_.file("MES00.THR")), lines, 'C'));
    return !HasFailure();
  }

  testsupport::TempDir dir_;
  std::string log_;
  std::vector<ManifestEntry> manifest_;
  HeaderList list_;
  DataFile data_;
};

TEST_P(RoadTest, HeaderListOffsetsPointAtTheHeaderLines) {
  ASSERT_EQ(list_.messages.size(), manifest_.size());
  for (std::size_t k = 0; k < manifest_.size(); ++k) {
    SCOPED_TRACE("list line " + std::to_string(k + 1));
    const road::HeaderListLine& line = list_.messages[k];
    EXPECT_EQ(line.offsetDigits, 8u);
    EXPECT_EQ(line.offset, manifest_[k].header);
    EXPECT_EQ(line.number, manifest_[k].number);
    EXPECT_EQ(line.mark, ' ');
    // The offset is the first byte of a line of the log, and that line is the header.
    ASSERT_LT(line.offset, log_.size());
    EXPECT_TRUE(line.offset == 0 || log_[line.offset - 1] == '\n');
    std::string headerStart = log_.substr(line.offset, 3);
    EXPECT_TRUE(std::all_of(headerStart.begin(), headerStart.end(), [](char c) {
      return c >= '0' && c <= '9';
    })) << headerStart;
  }
  EXPECT_EQ(list_.endOffset, log_.size());
}

TEST_P(RoadTest, EveryDataFileRangeCutsExactlyOneMessage) {
  ASSERT_EQ(data_.lines.size(), manifest_.size());
  std::set<unsigned> seen;
  for (const road::DataLine& range : data_.lines) {
    SCOPED_TRACE("range " + std::to_string(range.start) + "-" + std::to_string(range.end));
    const ManifestEntry* message = messageAt(range.start);
    ASSERT_NE(message, nullptr) << "the range starts at no header";
    EXPECT_TRUE(seen.insert(message->number).second) << "message listed twice";
    // The range holds the whole message and ends where the next one begins (or the log ends).
    std::size_t next = log_.size();
    for (const ManifestEntry& other : manifest_)
      if (other.header > message->header)
        next = std::min(next, other.header);
    EXPECT_EQ(range.end, next);
    EXPECT_GE(range.end, message->end);
    // The index names the header-list line of the same message.
    ASSERT_LT(range.index, list_.messages.size());
    EXPECT_EQ(list_.messages[range.index].offset, range.start);
  }
}

TEST_P(RoadTest, CopiedMessagesAreTheMarkedMessagesOfTheLog) {
  std::vector<std::size_t> lines = chosenLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(markThreadList(lines));
  ASSERT_TRUE(ran("mescopy", {"-CT", "MES00.THR", "MES00.LOG", "NEW.MES", "MES00.DAT"}));

  std::string copied = readFile(dir_.file("NEW.MES"));
  EXPECT_EQ(copied, rangesInLogOrder({lines.begin(), lines.end()}));
  // Each copied message is the generator's message, whole.
  for (std::size_t line : lines) {
    const ManifestEntry* message = messageAt(data_.lines[line - 1].start);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(copied.find(messageBytes(*message)), std::string::npos) << message->number;
  }
}

TEST_P(RoadTest, SubtreeCopyTakesEveryReplyOfTheMarkedMessages) {
  std::vector<std::size_t> lines = chosenLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(markThreadList(lines));
  ASSERT_TRUE(ran("mescopy", {"-CC", "MES00.THR", "MES00.LOG", "TREE.MES", "MES00.DAT"}));

  // The subtrees as the log's own reply numbers draw them.
  std::map<unsigned, unsigned> replied = road::repliedNumbers(log_, manifest_, GetParam().hLayout);
  std::vector<unsigned> numbers;  // by thread-list line
  for (const road::DataLine& range : data_.lines) {
    const ManifestEntry* message = messageAt(range.start);
    ASSERT_NE(message, nullptr) << "a range starts at no header: " << range.start;
    numbers.push_back(message->number);
  }
  std::set<unsigned> wanted;
  for (std::size_t line : lines) wanted.insert(numbers[line - 1]);
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [number, parent] : replied)
      if (parent != 0 && wanted.count(parent) != 0 && wanted.insert(number).second)
        grew = true;
  }
  std::set<std::size_t> wantedLines;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (wanted.count(numbers[k]) != 0)
      wantedLines.insert(k + 1);
  ASSERT_GT(wantedLines.size(), lines.size()) << "the marked threads have no replies";
  EXPECT_EQ(readFile(dir_.file("TREE.MES")), rangesInLogOrder(wantedLines));
}

TEST_P(RoadTest, MarkTransferCarriesExactlyTheThreadListMarks) {
  std::vector<std::size_t> lines = chosenLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(markThreadList(lines));
  ASSERT_TRUE(ran("markmove", {"-M", "MES00.THR", "MES00.DAT", "MES00.LST", "MES00.MRK"}));

  std::set<std::uint64_t> markedOffsets;
  for (std::size_t line : lines) markedOffsets.insert(data_.lines[line - 1].start);
  HeaderList marked = road::parseHeaderList(readFile(dir_.file("MES00.MRK")));
  ASSERT_TRUE(marked.wellFormed);
  EXPECT_EQ(marked.firstLine, list_.firstLine);
  EXPECT_EQ(marked.closingLine, list_.closingLine);
  ASSERT_EQ(marked.messages.size(), list_.messages.size());
  for (std::size_t k = 0; k < marked.messages.size(); ++k) {
    const road::HeaderListLine& line = marked.messages[k];
    bool wanted = markedOffsets.count(line.offset) != 0;
    EXPECT_EQ(line.mark, wanted ? 'C' : ' ') << "list line " << k + 1;
    std::string unmarked = line.text;
    unmarked[8] = ' ';
    EXPECT_EQ(unmarked, list_.messages[k].text) << "list line " << k + 1;
  }
}

TEST_P(RoadTest, LogWithoutTheMarkedMessagesAndTheCopiesAddUpToTheLog) {
  std::vector<std::size_t> lines = chosenLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(markThreadList(lines));
  ASSERT_TRUE(ran("mescopy", {"-CT", "MES00.THR", "MES00.LOG", "NEW.MES", "MES00.DAT"}));
  ASSERT_TRUE(ran("markmove", {"-M", "MES00.THR", "MES00.DAT", "MES00.LST", "MES00.LST"}));
  // mescopy takes the capital action letter as the mark: the user turns C into D.
  writeFile(dir_.file("MES00.DEL"),
            road::replaceHeaderListMarks(readFile(dir_.file("MES00.LST")), 'C', 'D'));
  ASSERT_TRUE(ran("mescopy", {"-DN", "MES00.DEL", "MES00.LOG", "REST.LOG"}));

  std::string copied = readFile(dir_.file("NEW.MES"));
  std::string rest = readFile(dir_.file("REST.LOG"));
  EXPECT_EQ(copied.size() + rest.size(), log_.size());
  // Walking the log in order, every byte is the next byte of the copies or of the rest.
  std::set<std::uint64_t> markedStarts;
  for (std::size_t line : lines) markedStarts.insert(data_.lines[line - 1].start);
  std::string expectedRest;
  std::string expectedCopies;
  for (std::size_t k = 0; k < list_.messages.size(); ++k) {
    std::uint64_t start = list_.messages[k].offset;
    std::uint64_t end =
        k + 1 < list_.messages.size() ? list_.messages[k + 1].offset : list_.endOffset;
    if (k == 0)
      expectedRest += log_.substr(0, start);
    (markedStarts.count(start) != 0 ? expectedCopies : expectedRest) +=
        log_.substr(start, end - start);
  }
  expectedRest += log_.substr(list_.endOffset);
  EXPECT_EQ(copied, expectedCopies);
  EXPECT_EQ(rest, expectedRest);
}

// Ageing the log with either ager, then listing and threading the rewritten log again.
struct Ager {
  const char* name;
  std::string program;
  std::vector<std::string> options;  // after LOG and ARCHIVE
};

TEST_P(RoadTest, AgeingThenListingAgainKeepsTheOffsetsRight) {
  // ageoff's d30 (older than 30 days) and logfold's T31 (31 days or older) draw the same line.
  std::vector<Ager> agers = {{"ageoff", "ageoff", {"d30"}}, {"logfold", "logfold", {"T31"}}};
  if (GetParam().hLayout)
    agers[0].options.push_back("H");
  std::vector<std::set<unsigned>> kept;
  for (const Ager& ager : agers) {
    SCOPED_TRACE(ager.name);
    std::string stem = std::string("AGED_") + ager.name;
    writeFile(dir_.file(stem + ".LOG"), log_);
    std::vector<std::string> args = {stem + ".LOG", stem + ".ALL"};
    args.insert(args.end(), ager.options.begin(), ager.options.end());
    ASSERT_TRUE(ran(ager.program, args));
    ASSERT_TRUE(listAndThread(stem + ".LOG", stem));

    std::string aged = readFile(dir_.file(stem + ".LOG"));
    std::string archive = readFile(dir_.file(stem + ".ALL"));
    HeaderList list = road::parseHeaderList(readFile(dir_.file(stem + ".LST")));
    DataFile data = road::parseDataFile(readFile(dir_.file(stem + ".DAT")));
    ASSERT_TRUE(list.wellFormed);
    ASSERT_TRUE(data.wellFormed);

    // The newest messages stay, in log order; the older ones are in the archive.
    ASSERT_FALSE(list.messages.empty());
    std::size_t moved = manifest_.size() - list.messages.size();
    ASSERT_GT(moved, 0u) << "nothing was old enough";
    for (std::size_t k = 0; k < moved; ++k) {
      std::string header = log_.substr(manifest_[k].header,
                                       log_.find('\n', manifest_[k].header) - manifest_[k].header);
      EXPECT_NE(archive.find(header), std::string::npos) << "moved " << manifest_[k].number;
    }
    std::set<unsigned> numbers;
    std::set<std::uint64_t> offsets;
    for (std::size_t k = 0; k < list.messages.size(); ++k) {
      const road::HeaderListLine& line = list.messages[k];
      SCOPED_TRACE("message " + std::to_string(line.number));
      EXPECT_EQ(line.number, manifest_[moved + k].number);
      numbers.insert(line.number);
      offsets.insert(line.offset);
      // The offset in the rewritten log starts the message, whole and unchanged.
      const ManifestEntry* message = messageNumbered(line.number);
      ASSERT_NE(message, nullptr);
      EXPECT_TRUE(line.offset == 0 || aged[line.offset - 1] == '\n');
      EXPECT_EQ(aged.substr(line.offset, message->end - message->header), messageBytes(*message));
      std::uint64_t next =
          k + 1 < list.messages.size() ? list.messages[k + 1].offset : list.endOffset;
      EXPECT_GE(next, line.offset + (message->end - message->header));
    }
    EXPECT_LE(list.endOffset, aged.size());
    // The thread list of the rewritten log cuts the same messages.
    ASSERT_EQ(data.lines.size(), list.messages.size());
    for (const road::DataLine& range : data.lines) {
      ASSERT_LT(range.index, list.messages.size());
      EXPECT_EQ(range.start, list.messages[range.index].offset);
      std::uint64_t next = range.index + 1 < list.messages.size()
                               ? list.messages[range.index + 1].offset
                               : list.endOffset;
      EXPECT_EQ(range.end, next);
    }
    kept.push_back(numbers);
  }
  EXPECT_EQ(kept[0], kept[1]) << "ageoff d30 and logfold T31 kept different messages";
}

// The weekly run ages the log after the lists were made: copying with the old lists, or
// deleting twice with one list, would cut messages at offsets that no longer start them.
TEST_P(RoadTest, ListsMadeBeforeTheLogChangedAreRefused) {
  ASSERT_TRUE(markThreadList(chosenLines()));
  std::vector<std::string> ageing = {"MES00.LOG", "MES00.ALL", "d30"};
  if (GetParam().hLayout)
    ageing.push_back("H");
  ASSERT_TRUE(ran("ageoff", ageing));
  std::string aged = readFile(dir_.file("MES00.LOG"));
  ASSERT_LT(aged.size(), log_.size()) << "nothing was old enough";

  testsupport::RunOptions inDir;
  inDir.workingDirectory = dir_.path();
  RunResult copy = testsupport::runProgram(
      programPath("mescopy"), {"-CC", "MES00.THR", "MES00.LOG", "NEW.MES", "MES00.DAT"}, inDir);
  EXPECT_NE(copy.status, 0);
  EXPECT_NE(copy.err.find("make the lists again"), std::string::npos) << copy.err;
  EXPECT_FALSE(testsupport::fileExists(dir_.file("NEW.MES")));
  EXPECT_EQ(readFile(dir_.file("MES00.LOG")), aged);

  // Made again, the lists fit; one deletion goes through, its rerun with the same list does not.
  ASSERT_TRUE(listAndThread("MES00.LOG", "MES00"));
  std::string list = readFile(dir_.file("MES00.LST"));
  // Mark the first message of the new list for deletion (column 8 of its line).
  std::size_t firstLine = list.find('\n') + 1;
  ASSERT_LT(firstLine + 8, list.size());
  list[firstLine + 8] = 'D';
  writeFile(dir_.file("MES00.DEL"), list);
  std::vector<std::string> remove = {"-DN", "MES00.DEL", "MES00.LOG", "MES00.LOG"};
  ASSERT_TRUE(ran("mescopy", remove));
  std::string once = readFile(dir_.file("MES00.LOG"));
  EXPECT_LT(once.size(), aged.size());
  RunResult again = testsupport::runProgram(programPath("mescopy"), remove, inDir);
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("make the lists again"), std::string::npos) << again.err;
  EXPECT_EQ(readFile(dir_.file("MES00.LOG")), once);
}

INSTANTIATE_TEST_SUITE_P(Road, RoadTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<RoadLayout>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

// A long log: more headers than threadix keeps in memory, a header list past 512 KiB, and
// more marks than the original tools held (7000 selected messages, 10000 marks).
TEST(RoadLongLog, ThousandsOfMarksCrossEveryToolIntact) {
  testsupport::TempDir dir;
  ASSERT_TRUE(ranIn(dir, "loggen",
                    {"--layout", "plain", "--target-mb", "4", "--reply-every", "2", "--markers",
                     "--seed", "3", "--out", "MES00.LOG", "--index", "MES00.IDX"}));
  std::filesystem::create_directory(dir.file("work"));
  ASSERT_TRUE(ranIn(dir, "tabulo", {"-tm -IMES00.LOG -OMES00.LST"}));
  ASSERT_TRUE(ranIn(dir, "threadix", {"MES00.LST", "MES00.THR", "MES00.DAT", "work/"}));
  std::string log = readFile(dir.file("MES00.LOG"));
  std::vector<ManifestEntry> manifest = road::parseManifest(readFile(dir.file("MES00.IDX")));
  std::string listBytes = readFile(dir.file("MES00.LST"));
  HeaderList list = road::parseHeaderList(listBytes);
  DataFile data = road::parseDataFile(readFile(dir.file("MES00.DAT")));
  ASSERT_GT(manifest.size(), 12000u);
  ASSERT_GT(listBytes.size(), 524288u);
  ASSERT_TRUE(list.wellFormed);
  ASSERT_TRUE(data.wellFormed);
  ASSERT_EQ(list.messages.size(), manifest.size());
  ASSERT_EQ(data.lines.size(), manifest.size());

  // Every range is one message of the manifest, each message once.
  std::map<std::uint64_t, std::size_t> byHeader;
  for (std::size_t k = 0; k < manifest.size(); ++k) byHeader[manifest[k].header] = k;
  std::set<std::uint64_t> starts;
  for (const road::DataLine& range : data.lines) {
    auto found = byHeader.find(range.start);
    ASSERT_NE(found, byHeader.end()) << range.start;
    std::size_t k = found->second;
    std::uint64_t next = k + 1 < manifest.size() ? manifest[k + 1].header : log.size();
    ASSERT_EQ(range.end, next) << range.start;
    ASSERT_LT(range.index, list.messages.size());
    ASSERT_EQ(list.messages[range.index].offset, range.start);
    starts.insert(range.start);
  }
  EXPECT_EQ(starts.size(), manifest.size());

  // Two lines in three are marked.
  std::vector<std::size_t> marked;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (std::size_t line = 1; line <= data.lines.size(); ++line)
    if (line % 3 != 0) {
      marked.push_back(line);
      ranges.emplace_back(data.lines[line - 1].start, data.lines[line - 1].end);
    }
  ASSERT_GT(marked.size(), 10000u);
  std::sort(ranges.begin(), ranges.end());
  writeFile(dir.file("MES00.THR"),
            road::markThreadList(readFile(dir.file("MES00.THR")), marked, 'C'));

  ASSERT_TRUE(ranIn(dir, "mescopy", {"-CT", "MES00.THR", "MES00.LOG", "NEW.MES", "MES00.DAT"}));
  std::string expectedCopies;
  for (const auto& [start, end] : ranges) expectedCopies += log.substr(start, end - start);
  EXPECT_TRUE(readFile(dir.file("NEW.MES")) == expectedCopies) << "the copies differ";

  ASSERT_TRUE(ranIn(dir, "markmove", {"-M", "MES00.THR", "MES00.DAT", "MES00.LST", "MES00.MRK"}));
  HeaderList carried = road::parseHeaderList(readFile(dir.file("MES00.MRK")));
  ASSERT_EQ(carried.messages.size(), list.messages.size());
  std::set<std::uint64_t> markedStarts;
  for (const auto& range : ranges) markedStarts.insert(range.first);
  std::size_t wrongMarks = 0;
  for (const road::HeaderListLine& line : carried.messages)
    if (line.mark != (markedStarts.count(line.offset) != 0 ? 'C' : ' '))
      ++wrongMarks;
  EXPECT_EQ(wrongMarks, 0u);

  writeFile(dir.file("MES00.DEL"),
            road::replaceHeaderListMarks(readFile(dir.file("MES00.MRK")), 'C', 'D'));
  ASSERT_TRUE(ranIn(dir, "mescopy", {"-DN", "MES00.DEL", "MES00.LOG", "REST.LOG"}));
  std::string rest = readFile(dir.file("REST.LOG"));
  EXPECT_EQ(rest.size() + expectedCopies.size(), log.size());
  EXPECT_TRUE(rest == withoutRanges(log, ranges)) << "the rest differs";
}
