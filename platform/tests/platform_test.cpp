// The platform layer: text mode, buffered writes, files, wildcards, directory search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/buffered_io.h"
#include "platform/directory_search.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "platform/text_lines.h"
#include "support/program_runner.h"

namespace {

using platform::File;
using platform::OpenMode;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Joins every line the reader hands out, so a test can compare the whole translated text at once.
// The capacity goes straight to the reader. The open is checked with EXPECT because a fatal ASSERT
// needs a function that returns void.
std::string readAllText(const std::string& path, std::size_t capacity) {
  File file;
  EXPECT_TRUE(file.open(path, OpenMode::Read));
  platform::TextLineReader reader(file, capacity);
  std::string text;
  for (std::string line; reader.next(line);) text += line;
  return text;
}

TEST(TextMode, ReadingTurnsCrLfIntoLfAndStopsAtEndOfFileMark) {
  TempDir dir;
  // The literal is split because a hex escape takes in every hex digit that follows, and the "af"
  // of "after" would join 0x1A. The length 13 keeps nine bytes of text, the 0x1A at index 9 and
  // "aft", which must not show up in the result. The explicit length also fixes where the data
  // ends.
  writeFile(dir.file("t"), std::string("a\r\nb\rc\n\r\n\x1A"
                                       "after",
                                       13));
  // A tiny buffer puts the CR and its LF in different refills.
  for (std::size_t capacity : {16u, 65536u}) {
    // The empty line "\r\n" still counts as a line and comes out as a bare "\n", while the CR
    // between "b" and "c" has no LF after it and stays.
    EXPECT_EQ(readAllText(dir.file("t"), capacity), "a\nb\rc\n\n") << capacity;
  }
}

TEST(TextMode, LinesEndWithTheirLfAndTheLastMayHaveNone) {
  TempDir dir;
  writeFile(dir.file("t"), "one\r\ntwo\nthree");
  File file;
  ASSERT_TRUE(file.open(dir.file("t"), OpenMode::Read));
  platform::TextLineReader reader(file, 16);
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "one\n");
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "two\n");
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "three");
  // The unterminated "three" was a successful read, so the end is reported only by the call after
  // it. A loop on next() therefore loses no last line.
  EXPECT_FALSE(reader.next(line));
  EXPECT_FALSE(reader.failed());
}

TEST(TextMode, LinesAcrossBlockBoundaries) {
  TempDir dir;
  // The CR LF of the first line straddles the 16-byte blocks; a lone CR stays; 0x1A ends.
  std::string text =
      std::string(14, 'a') + "\r\n" + "b\rc\n" + std::string(40, 'd') + "\r\n\x1A" + "hidden\r\n";
  File file;
  ASSERT_TRUE(file.open(dir.file("t"), OpenMode::CreateTruncate));
  ASSERT_TRUE(file.writeAll(text));
  file.close();
  std::vector<std::string> lines;
  ASSERT_TRUE(file.open(dir.file("t"), OpenMode::Read));
  platform::TextLineReader reader(file, 16);
  // Each view is copied into a string of its own before the next call, so the comparison does not
  // depend on how long the reader keeps the bytes behind a view.
  for (std::string_view line; reader.nextView(line);) lines.emplace_back(line);
  // The 40 "d" characters are more than the capacity of 16, so this line has to come out whole
  // although it is longer than one block. "hidden" lies after the 0x1A and gives no fourth line.
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(14, 'a') + "\n", "b\rc\n",
                                             std::string(40, 'd') + "\n"}));
  EXPECT_FALSE(reader.failed());
}

TEST(BufferedWriter, KeepsOrderAcrossBufferBoundaries) {
  TempDir dir;
  File file;
  ASSERT_TRUE(file.open(dir.file("t"), OpenMode::CreateTruncate));
  platform::BufferedWriter writer(file, 8);
  std::string expected;
  // The pieces are chosen against the capacity of 8: "abc" fits, the 13 letters after it are more
  // than a whole buffer, the empty piece must add nothing, and the last 7 letters leave a
  // remainder. Together they make 24 bytes.
  for (std::string piece : {"abc", "defghijklmnop", "q", "", "rstuvwx"}) {
    writer.put(piece);
    expected += piece;
  }
  // The flush comes before the close and the read back, because bytes still held in the buffer
  // would be missing from the file.
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(writer.written(), expected.size());
  file.close();
  EXPECT_EQ(readFile(dir.file("t")), expected);
}

TEST(BufferedWriter, AFailedWriteStaysFailed) {
  File closed;  // never opened: every write fails
  platform::BufferedWriter writer(closed, 4);
  writer.put("abcdefgh");
  EXPECT_FALSE(writer.flush());
  // One byte would fit the buffer of 4, yet put() must refuse it: the error sticks. A caller can
  // thus write many pieces and check once at the end without missing a failure in between.
  EXPECT_FALSE(writer.put("x"));
  EXPECT_TRUE(writer.failed());
}

TEST(Files, OpenModes) {
  TempDir dir;
  std::string path = dir.file("f");
  File file;
  // Read never creates the file, so the path is still free for ReadWriteCreate on the next line.
  EXPECT_FALSE(file.open(path, OpenMode::Read));
  ASSERT_TRUE(file.open(path, OpenMode::ReadWriteCreate));
  EXPECT_TRUE(file.writeAll(std::string_view("hello")));
  EXPECT_EQ(file.size(), 5);
  // Two bytes before the end of 5 is offset 3, the second "l" of "hello". The read then asks for 8
  // bytes and gets the 2 that are left, which is a short count and no error.
  EXPECT_EQ(file.seek(-2, platform::SeekFrom::End), 3);
  unsigned char tail[8];
  EXPECT_EQ(file.read(tail), 2);
  EXPECT_EQ(tail[0], 'l');
  // The same object is opened again without a close in between, so open() has to cope with a file
  // that is already open.
  ASSERT_TRUE(file.open(path, OpenMode::Append));
  EXPECT_TRUE(file.writeAll(std::string_view("!")));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(readFile(path), "hello!");
  // CreateNew must fail on an existing path, whereas CreateTruncate below accepts it and empties
  // it.
  EXPECT_FALSE(file.open(path, OpenMode::CreateNew));
  ASSERT_TRUE(file.open(path, OpenMode::CreateTruncate));
  file.close();
  EXPECT_EQ(platform::fileSize(path), 0);
}

TEST(Files, TruncateCutsBackToAnEarlierLength) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "kept");
  File file;
  ASSERT_TRUE(file.open(path, OpenMode::Append));
  EXPECT_TRUE(file.writeAll(std::string_view(" and appended")));
  // The file is 17 bytes long here and is cut to the 4 of "kept". The "!" must then land at offset
  // 4; written at the old end, it would leave a gap of zero bytes.
  EXPECT_TRUE(file.truncate(4));
  EXPECT_TRUE(file.writeAll(std::string_view("!")));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(readFile(path), "kept!");
  EXPECT_FALSE(file.truncate(0));  // a closed handle
}

TEST(Files, ReplaceAndRemove) {
  TempDir dir;
  writeFile(dir.file("old"), "old");
  writeFile(dir.file("new"), "new");
  // The target already exists, and the rename must replace it rather than fail.
  EXPECT_TRUE(platform::renameFile(dir.file("new"), dir.file("old")));
  EXPECT_EQ(readFile(dir.file("old")), "new");
  EXPECT_FALSE(platform::pathExists(dir.file("new")));
  EXPECT_TRUE(platform::removeFile(dir.file("old")));
  EXPECT_TRUE(platform::removeFile(dir.file("old")));  // already gone counts as removed
  EXPECT_FALSE(platform::pathExists(dir.file("old")));
  EXPECT_TRUE(platform::isDirectory(dir.path()));
  EXPECT_FALSE(platform::isRegularFile(dir.path()));
  EXPECT_EQ(platform::directoryOf("/a/b/c.log"), "/a/b");
  // A bare name gives "." and not an empty string, so the result can be used as a directory path
  // as it stands.
  EXPECT_EQ(platform::directoryOf("c.log"), ".");
}

TEST(Files, SameFileByDeviceAndInode) {
  TempDir dir;
  writeFile(dir.file("a"), "a");
  writeFile(dir.file("b"), "a");
  // Another spelling of one path must count as the same file, while "b" with equal contents must
  // not: identity decides, not text or bytes.
  EXPECT_TRUE(platform::isSameFile(dir.file("a"), dir.path() + "/./a"));
  EXPECT_FALSE(platform::isSameFile(dir.file("a"), dir.file("b")));
  EXPECT_FALSE(platform::isSameFile(dir.file("a"), dir.file("missing")));
  // A missing file has no identity to compare, so it is not even the same as itself.
  EXPECT_FALSE(platform::isSameFile(dir.file("missing"), dir.file("missing")));
}

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// The case as the test's name shows it.
void PrintTo(const WildcardCase& c, std::ostream* out) {
  *out << c.pattern << " against " << c.name;
}

class DosWildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(DosWildcard, Matches) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(platform::matchesDosWildcard(c.pattern, c.name), c.matches)
      << c.pattern << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, DosWildcard,
                         ::testing::Values(WildcardCase{"*.*", "README", true},
                                           WildcardCase{"*.*", "A.B.C", true},
                                           WildcardCase{"*.LOG", "MES00.LOG", true},
                                           WildcardCase{"*.LOG", "mes00.log", true},
                                           WildcardCase{"*.LOG", "MES00.LOGX", false},
                                           WildcardCase{"*.LOG", "LOG", false},
                                           WildcardCase{"*.LOG", "a.very.long.name.Log", true},
                                           WildcardCase{"MES??.*", "MES01", true},
                                           WildcardCase{"MES??.*", "MES1.LOG", false}));

TEST(DirectorySearch, FindsFilesAndDirectoriesWithWholeNames) {
  TempDir dir;
  writeFile(dir.file("MES00.LOG"), "");
  writeFile(dir.file("averyveryverylongname.log"), "");
  writeFile(dir.file("README"), "");
  ASSERT_EQ(::mkdir(dir.file("FORUM").c_str(), 0755), 0);
  std::vector<platform::DirectoryEntry> entries;
  ASSERT_TRUE(platform::searchDirectory(dir.path(), "*.LOG", entries));
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.kind, platform::EntryKind::File);
    names.push_back(entry.name);
  }
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  // Capitals sort before small letters, which puts MES00.LOG first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MES00.LOG", "averyveryverylongname.log"}));

  // Cleared so that the counts below cover this search alone.
  entries.clear();
  ASSERT_TRUE(platform::searchDirectory(dir.path(), "*.*", entries));
  int directories = 0;
  for (const auto& entry : entries) directories += entry.kind == platform::EntryKind::Directory;
  EXPECT_EQ(entries.size(), 6u);  // ".", "..", FORUM and three files
  EXPECT_EQ(directories, 3);

  entries.clear();
  // A directory that cannot be searched returns false, which keeps it apart from a search that
  // finds nothing.
  EXPECT_FALSE(platform::searchDirectory(dir.file("missing"), "*.*", entries));
}

TEST(System, TodayAndOwnPath) {
  platform::CalendarDate date = platform::today();
  EXPECT_GE(date.year, 2024);
  EXPECT_GE(date.month, 1);
  EXPECT_LE(date.month, 12);
  EXPECT_GE(date.day, 1);
  EXPECT_LE(date.day, 31);
  std::string self = platform::ownExecutablePath();
  // This ties the test to its program's name: if the test binary is renamed, the text here must
  // change with it.
  EXPECT_NE(self.find("platform_tests"), std::string::npos) << self;
}

}  // namespace
