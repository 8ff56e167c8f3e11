// Property tests on large shuffled lists: whatever the path through the spill file and the
// sort's sweeps, the thread list must hold every message once, thread starts in ascending
// order, each reply right under its parent's subtree at the parent's level plus one, and
// replies to one message in ascending order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "list_fixtures.h"

namespace threadix_test {
namespace {

struct Generated {
  std::vector<Message> inListOrder;
};

// count messages; about one in five starts a thread, some reply to absent numbers or to a
// higher number; depth stays below 20 so every level is stored as it is.
Generated generateForest(std::uint32_t count, std::uint32_t seed, bool repeatNumbers) {
  std::mt19937 random(seed);
  std::vector<Message> messages;
  std::map<std::uint32_t, unsigned> depth;
  for (std::uint32_t n = 1; n <= count; ++n) {
    Message message;
    message.number = repeatNumbers ? 1 + random() % (count * 4 / 5) : n * 2;
    message.text = "message " + std::to_string(n);
    std::uint32_t roll = random() % 10;
    if (roll == 0 || messages.empty()) {
      message.reply = 0;
    } else if (roll == 1) {
      message.reply = message.number + 1 + random() % 50;  // higher, or absent
    } else if (roll == 2) {
      message.reply = 2 * (random() % count) + 1;  // an odd number: absent unless repeated
    } else {
      const Message& parent =
          messages[messages.size() - 1 - random() % std::min<std::size_t>(messages.size(), 40)];
      message.reply = depth[parent.number] < 18 ? parent.number : 0;
    }
    depth[message.number] =
        message.reply != 0 && depth.count(message.reply) ? depth[message.reply] + 1 : 0;
    messages.push_back(message);
  }
  std::shuffle(messages.begin(), messages.end(), random);
  return {messages};
}

struct Entry {
  unsigned level;
  std::uint32_t lineIndex;
  std::uint32_t number;
  std::uint32_t parent;
};

std::vector<Entry> parseRun(const ThreadixRun& run, const std::vector<Message>& list) {
  std::vector<std::string> data = splitLines(run.dataFile);
  std::vector<std::string> threads = splitLines(run.threadList);
  EXPECT_EQ(data.size(), threads.size());
  std::vector<Entry> entries;
  for (std::size_t i = 1; i < data.size() && i < threads.size(); ++i) {
    const std::string& line = data[i];
    EXPECT_EQ(line.size(), 27u);
    Entry entry;
    entry.lineIndex = static_cast<std::uint32_t>(std::stoul(line.substr(18, 5)));
    entry.level = static_cast<unsigned>(std::stoul(line.substr(24, 3)));
    const Message& message = list.at(entry.lineIndex);
    entry.number = message.number;
    entry.parent = message.reply;
    // Columns 0-7: the offset of its own list line; 9-16: the next list line's.
    EXPECT_EQ(line.substr(0, 8), messageOffset(entry.lineIndex));
    EXPECT_EQ(line.substr(9, 8), messageOffset(entry.lineIndex + 1));
    // The thread-list line shows that message's number after its cells.
    EXPECT_EQ(std::stoul(threads[i].substr(1 + 2 * (entry.level + 1), 5)), entry.number);
    entries.push_back(entry);
  }
  return entries;
}

void expectForestProperties(const std::vector<Entry>& entries, const std::vector<Message>& list) {
  std::set<std::uint32_t> numbers;
  for (const Message& message : list) numbers.insert(message.number);
  // Every number once.
  std::set<std::uint32_t> listed;
  for (const Entry& entry : entries) EXPECT_TRUE(listed.insert(entry.number).second);
  EXPECT_EQ(listed, numbers);

  std::vector<const Entry*> path;  // the latest entry of each level
  std::uint32_t lastThreadStart = 0;
  std::map<std::uint32_t, std::uint32_t> lastReplyUnder;
  for (const Entry& entry : entries) {
    ASSERT_LE(entry.level, path.size());
    path.resize(entry.level);
    if (entry.level == 0) {
      EXPECT_GT(entry.number, lastThreadStart);
      lastThreadStart = entry.number;
      // A thread starts only where no listed message could take it as a reply.
      bool parentUsable =
          entry.parent != 0 && numbers.count(entry.parent) && entry.parent < entry.number;
      EXPECT_FALSE(parentUsable) << entry.number << " replies to " << entry.parent;
    } else {
      const Entry* parent = path.back();
      EXPECT_EQ(parent->number, entry.parent) << "entry " << entry.number;
      EXPECT_LT(parent->number, entry.number);
      EXPECT_GT(entry.number, lastReplyUnder[parent->number]);
      lastReplyUnder[parent->number] = entry.number;
    }
    path.push_back(&entry);
  }
}

TEST(ThreadixProperties, FiveThousandShuffledHeadersFormSortedTrees) {
  Generated forest = generateForest(5000, 1, false);
  ThreadixRun run = runThreadix(plainList(forest.inListOrder));
  ASSERT_EQ(run.result.status, 0);
  std::vector<Entry> entries = parseRun(run, forest.inListOrder);
  ASSERT_EQ(entries.size(), 5000u);
  expectForestProperties(entries, forest.inListOrder);

  // The same headers in ascending order give the same thread list.
  std::vector<Message> sorted = forest.inListOrder;
  std::sort(sorted.begin(), sorted.end(),
            [](const Message& a, const Message& b) { return a.number < b.number; });
  ThreadixRun inOrder = runThreadix(plainList(sorted));
  ASSERT_EQ(inOrder.result.status, 0);
  EXPECT_EQ(inOrder.threadList, run.threadList);
}

TEST(ThreadixProperties, RepeatedNumbersAcrossTheSpillFileAreListedOnce) {
  Generated forest = generateForest(5000, 2, true);
  ThreadixRun run = runThreadix(plainList(forest.inListOrder));
  ASSERT_EQ(run.result.status, 0);
  std::vector<Entry> entries = parseRun(run, forest.inListOrder);
  expectForestProperties(entries, forest.inListOrder);
}

TEST(ThreadixProperties, LookAheadAcrossTheWalkBuffer) {
  // One thread of 7000 messages, then one more thread: the first line's cell depends on an
  // entry more than 6534 entries ahead.
  std::vector<Message> messages;
  Message root;
  root.number = 1;
  messages.push_back(root);
  for (std::uint32_t n = 2; n <= 7000; ++n) {
    Message reply;
    reply.number = n;
    reply.reply = 1;
    messages.push_back(reply);
  }
  Message last;
  last.number = 7001;
  messages.push_back(last);
  ThreadixRun run = runThreadix(plainList(messages));
  ASSERT_EQ(run.result.status, 0);
  std::vector<std::string> lines = splitLines(run.threadList);
  ASSERT_EQ(lines.size(), 7002u);
  EXPECT_EQ(lines[1].substr(0, 3), " " + kBranch);
  EXPECT_EQ(lines[2].substr(0, 5), " " + kThrough + kBranch);
  EXPECT_EQ(lines[7000].substr(0, 5), " " + kThrough + kLastBranch);
  EXPECT_EQ(lines[7001].substr(0, 3), " " + kLastBranch);
}

}  // namespace
}  // namespace threadix_test
