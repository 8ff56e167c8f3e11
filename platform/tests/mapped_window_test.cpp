// Mapped windows: the bytes of the file, refusals the caller reads around, and a file cut
// short under the window, which must read as zeros and show in intact() instead of ending
// the program.
#include "platform/mapped_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/program_runner.h"

namespace {

using testsupport::TempDir;

// A file of count bytes, byte i being 'a' + i % 26, with nothing zero in it.
std::string patterned(std::size_t count) {
  std::string text(count, '\0');
  for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

std::string textOf(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

constexpr std::size_t kAlignment = static_cast<std::size_t>(platform::kMapAlignment);

TEST(PlatformMappedWindow, ShowsTheFilesBytesAtAnAlignedOffset) {
  TempDir dir;
  const std::string text = patterned(3 * kAlignment + 100);
  testsupport::writeFile(dir.file("LOG"), text);
  platform::File file;
  ASSERT_TRUE(file.open(dir.file("LOG"), platform::OpenMode::Read));
  platform::MappedWindow window;
  ASSERT_TRUE(window.map(file, platform::kMapAlignment, 2 * kAlignment + 100));
  EXPECT_EQ(textOf(window.bytes()), text.substr(kAlignment));
  EXPECT_EQ(window.offset(), platform::kMapAlignment);
  EXPECT_TRUE(window.intact(file));
  // Mapping again lets the first window go; a moved window keeps its bytes.
  ASSERT_TRUE(window.map(file, 0, 10));
  platform::MappedWindow moved = std::move(window);
  EXPECT_FALSE(window.isMapped());
  EXPECT_EQ(textOf(moved.bytes()), text.substr(0, 10));
}

TEST(PlatformMappedWindow, RefusesWhatItCannotShowAndMapsNothing) {
  TempDir dir;
  testsupport::writeFile(dir.file("LOG"), patterned(kAlignment + 10));
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0600), 0);
  platform::File file;
  ASSERT_TRUE(file.open(dir.file("LOG"), platform::OpenMode::Read));
  struct Case {
    const char* name;
    std::int64_t offset;
    std::size_t length;
  };
  const Case cases[] = {
      {"offset out of line", 4096, 100},
      {"negative offset", -platform::kMapAlignment, 100},
      {"nothing to show", 0, 0},
      {"past the end of the file", 0, kAlignment + 11},
      {"wholly past the end", 2 * platform::kMapAlignment, 1},
  };
  for (const Case& c : cases) {
    platform::MappedWindow window;
    EXPECT_FALSE(window.map(file, c.offset, c.length)) << c.name;
    EXPECT_FALSE(window.isMapped()) << c.name;
    EXPECT_TRUE(window.bytes().empty()) << c.name;
    EXPECT_TRUE(window.intact(file)) << c.name;
  }
  platform::File closed;
  platform::MappedWindow window;
  EXPECT_FALSE(window.map(closed, 0, 1));
  // A FIFO is never mapped (opened without blocking: nobody writes to it).
  platform::File fifo =
      platform::File::adopt(::open(dir.file("FIFO").c_str(), O_RDONLY | O_NONBLOCK));
  EXPECT_FALSE(window.map(fifo, 0, 1));
}

TEST(PlatformMappedWindow, AFileCutShortUnderTheWindowReadsZerosAndIsNoLongerIntact) {
  struct Case {
    const char* name;
    std::size_t cutTo;  // the file's new length
  };
  const Case cases[] = {
      {"cut to nothing", 0},
      {"cut inside the window's first page", 100},
      {"cut at a page boundary", 2 * 4096},
      {"cut inside the window's last page", 4 * kAlignment - 10},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string text = patterned(4 * kAlignment);
    testsupport::writeFile(dir.file("LOG"), text);
    platform::File file;
    ASSERT_TRUE(file.open(dir.file("LOG"), platform::OpenMode::Read));
    platform::MappedWindow window;
    ASSERT_TRUE(window.map(file, 0, text.size())) << c.name;
    ASSERT_EQ(::truncate(dir.file("LOG").c_str(), static_cast<off_t>(c.cutTo)), 0);
    // Every byte can still be touched; past the cut they are zeros.
    std::string seen = textOf(window.bytes());
    ASSERT_EQ(seen.size(), text.size()) << c.name;
    EXPECT_EQ(seen.substr(0, c.cutTo), text.substr(0, c.cutTo)) << c.name;
    EXPECT_EQ(seen.substr(c.cutTo), std::string(text.size() - c.cutTo, '\0')) << c.name;
    EXPECT_FALSE(window.intact(file)) << c.name;
    // The next window of the same slot starts clean.
    testsupport::writeFile(dir.file("LOG"), text);
    ASSERT_TRUE(window.map(file, 0, text.size())) << c.name;
    EXPECT_TRUE(window.intact(file)) << c.name;
  }
}

TEST(PlatformMappedWindow, AGrownFileStaysIntactAndWindowsMayLiveSideBySide) {
  TempDir dir;
  const std::string text = patterned(2 * kAlignment);
  testsupport::writeFile(dir.file("LOG"), text);
  platform::File file;
  ASSERT_TRUE(file.open(dir.file("LOG"), platform::OpenMode::Read));
  platform::MappedWindow first;
  platform::MappedWindow second;
  ASSERT_TRUE(first.map(file, 0, kAlignment));
  ASSERT_TRUE(second.map(file, platform::kMapAlignment, kAlignment));
  testsupport::writeFile(dir.file("LOG"), text + "more");
  EXPECT_TRUE(first.intact(file));
  EXPECT_TRUE(second.intact(file));
  EXPECT_EQ(textOf(first.bytes()) + textOf(second.bytes()), text);
}

// Ended by the bus error: killed by SIGBUS, or, in a sanitized build whose handler was there
// first and is called on, reported by that handler, which then exits with status 1 or aborts.
bool endedByBusError(int status) {
  if (WIFSIGNALED(status))
    return WTERMSIG(status) == SIGBUS || WTERMSIG(status) == SIGABRT;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// A fault at an address that is no window's still ends the program: the handler takes only
// its own.
TEST(PlatformMappedWindowDeathTest, ABusErrorElsewhereStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  testsupport::writeFile(dir.file("LOG"), patterned(kAlignment));
  testsupport::writeFile(dir.file("OTHER"), patterned(kAlignment));
  EXPECT_EXIT(
      {
        platform::File file;
        if (!file.open(dir.file("LOG"), platform::OpenMode::Read))
          ::_exit(3);
        platform::MappedWindow window;
        if (!window.map(file, 0, kAlignment))  // the handler is in place from here on
          ::_exit(4);
        int other = ::open(dir.file("OTHER").c_str(), O_RDONLY);
        void* mapped = ::mmap(nullptr, kAlignment, PROT_READ, MAP_SHARED, other, 0);
        if (mapped == MAP_FAILED || ::truncate(dir.file("OTHER").c_str(), 0) != 0)
          ::_exit(5);
        volatile const unsigned char* bytes = static_cast<const unsigned char*>(mapped);
        ::_exit(bytes[kAlignment - 1]);
      },
      endedByBusError, "");
}

}  // namespace
