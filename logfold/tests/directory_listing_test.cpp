// Tests of the directory listing: which names each listing kind takes, their byte order, the
// names the old table could not hold, and the listing as the program prints it.
#include "logfold/directory_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "platform/file.h"
#include "support/program_runner.h"

namespace {

using Lines = std::vector<std::string>;

void makeDirectory(const std::string& path) {
  std::filesystem::create_directory(path);
}

// The directory of the listing examples: three files and two subdirectories.
void fillExampleDirectory(const testsupport::TempDir& dir) {
  testsupport::writeFile(dir.file("MES00.LOG"), "1 ABC01234\r\n");
  testsupport::writeFile(dir.file("MES00.ALL"), "");
  testsupport::writeFile(dir.file("README"), "read me\r\n");
  makeDirectory(dir.file("FORUM1"));
  makeDirectory(dir.file("MAIL"));
}

// The names of the given kind in the order the directory itself returns them, with CR LF.
Lines inDirectoryOrder(const std::string& directory, platform::EntryKind kind) {
  std::vector<platform::DirectoryEntry> entries;
  platform::searchDirectory(directory, "*.*", entries);
  Lines lines;
  for (const auto& entry : entries)
    if (entry.kind == kind && !(kind == platform::EntryKind::Directory && entry.name[0] == '.'))
      lines.push_back(entry.name + "\r\n");
  return lines;
}

TEST(LogfoldListing, SwitchValuesChooseKindAndOrder) {
  struct Case {
    int value;
    ListingKind kind;
    bool sorted;
  };
  const Case cases[] = {
      {5, ListingKind::WholeNames, false},      {13, ListingKind::WholeNames, true},
      {21, ListingKind::LogStems, false},       {29, ListingKind::LogStems, true},
      {4, ListingKind::Subdirectories, false},  {12, ListingKind::Subdirectories, true},
      {20, ListingKind::Subdirectories, false}, {28, ListingKind::Subdirectories, true},
      {33, ListingKind::WholeNames, false},
  };
  for (const Case& c : cases) {
    const ListingRequest request = listingRequestOf(c.value);
    EXPECT_EQ(request.kind, c.kind) << c.value;
    EXPECT_EQ(request.sorted, c.sorted) << c.value;
  }
}

TEST(LogfoldListing, ExampleDirectoryByKind) {
  testsupport::TempDir dir;
  fillExampleDirectory(dir);
  const Lines files = inDirectoryOrder(dir.path(), platform::EntryKind::File);
  const Lines subdirectories = inDirectoryOrder(dir.path(), platform::EntryKind::Directory);
  ASSERT_EQ(files.size(), 3u);
  ASSERT_EQ(subdirectories.size(), 2u);

  struct Case {
    int value;
    Lines expected;
  };
  const Case cases[] = {
      {5, files},
      {33, files},
      {13, {"MES00.ALL\r\n", "MES00.LOG\r\n", "README\r\n"}},
      {21, {"MES00\r\n"}},
      {29, {"MES00\r\n"}},
      {4, subdirectories},
      {20, subdirectories},
      {12, {"FORUM1\r\n", "MAIL\r\n"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(collectListing(dir.path(), listingRequestOf(c.value)), c.expected) << c.value;
}

TEST(LogfoldListing, NothingToListGivesNoLines) {
  testsupport::TempDir dir;
  makeDirectory(dir.file("EMPTY"));
  makeDirectory(dir.file("ONLYDIRS"));
  makeDirectory(dir.file("ONLYDIRS/SUB"));
  EXPECT_TRUE(collectListing(dir.file("EMPTY"), listingRequestOf(13)).empty());
  EXPECT_TRUE(collectListing(dir.file("EMPTY"), listingRequestOf(4)).empty());
  EXPECT_TRUE(collectListing(dir.file("MISSING"), listingRequestOf(5)).empty());
  EXPECT_TRUE(collectListing(dir.file("ONLYDIRS"), listingRequestOf(5)).empty());
  EXPECT_TRUE(collectListing(dir.file("ONLYDIRS"), listingRequestOf(21)).empty());
  EXPECT_TRUE(collectListing("", listingRequestOf(5)).empty());
}

TEST(LogfoldListing, NamesAreWholeAndLogExtensionsMatchInAnyCase) {
  testsupport::TempDir dir;
  for (const char* name : {"A_VERY_LONG_AREA_NAME.LOG", "mes01.log", "Mes02.Log", "mes.03.log",
                           "MES04.LOGX", "LOG", ".hidden.LOG", ".profile"})
    testsupport::writeFile(dir.file(name), "x");
  makeDirectory(dir.file("AREA.OLD"));
  makeDirectory(dir.file("A_LONG_DIRECTORY_NAME"));
  makeDirectory(dir.file(".cache"));
  // A link to a file counts as a file; a link to nothing is no file.
  std::filesystem::create_symlink("mes01.log", dir.file("LINK.LOG"));
  std::filesystem::create_symlink("NOWHERE", dir.file("DANGLING.LOG"));

  EXPECT_EQ(
      collectListing(dir.path(), listingRequestOf(29)),
      (Lines{"A_VERY_LONG_AREA_NAME\r\n", "LINK\r\n", "Mes02\r\n", "mes.03\r\n", "mes01\r\n"}));
  EXPECT_EQ(
      collectListing(dir.path(), listingRequestOf(13)),
      (Lines{".hidden.LOG\r\n", ".profile\r\n", "A_VERY_LONG_AREA_NAME.LOG\r\n", "LINK.LOG\r\n",
             "LOG\r\n", "MES04.LOGX\r\n", "Mes02.Log\r\n", "mes.03.log\r\n", "mes01.log\r\n"}));
  EXPECT_EQ(collectListing(dir.path(), listingRequestOf(12)),
            (Lines{"AREA.OLD\r\n", "A_LONG_DIRECTORY_NAME\r\n"}));
}

TEST(LogfoldListing, SortComparesUnsignedBytesWithTheLineEnd) {
  testsupport::TempDir dir;
  // 0x0C sorts before the CR of the shorter name; 0x82 (a Shift-JIS lead byte) after "Z".
  for (const char* name : {"AB-", "AB", "AB\x0c", "\x82\xa0", "ZZ", "ab"})
    testsupport::writeFile(dir.file(name), "x");
  EXPECT_EQ(collectListing(dir.path(), listingRequestOf(13)),
            (Lines{"AB\x0c\r\n", "AB\r\n", "AB-\r\n", "ZZ\r\n", "ab\r\n", "\x82\xa0\r\n"}));
}

TEST(LogfoldListing, MoreNamesThanTheFixedTableAreAllListed) {
  testsupport::TempDir dir;
  const int count = 1500;  // beyond 1024 whole names and 1396 stems
  for (int i = 0; i < count; ++i)
    testsupport::writeFile(dir.file("M" + std::to_string(10000 + i) + ".LOG"), "");
  const Lines whole = collectListing(dir.path(), listingRequestOf(13));
  const Lines stems = collectListing(dir.path(), listingRequestOf(29));
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(count));
  ASSERT_EQ(stems.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(whole[i], "M" + std::to_string(10000 + i) + ".LOG\r\n");
    EXPECT_EQ(stems[i], "M" + std::to_string(10000 + i) + "\r\n");
  }
}

TEST(LogfoldListing, WriteListingReportsAFailedWrite) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("out"), "");
  platform::File readOnly;
  ASSERT_TRUE(readOnly.open(dir.file("out"), platform::OpenMode::Read));
  platform::BufferedWriter failing(readOnly);
  EXPECT_FALSE(writeListing(Lines{"MES00\r\n"}, failing));

  platform::File file;
  ASSERT_TRUE(file.open(dir.file("out"), platform::OpenMode::CreateTruncate));
  platform::BufferedWriter out(file);
  EXPECT_TRUE(writeListing(Lines{"MES00\r\n", "MES01\r\n"}, out));
  ASSERT_TRUE(file.close());
  EXPECT_EQ(testsupport::readFile(dir.file("out")), "MES00\r\nMES01\r\n");
}

// The program as a front end runs it.
TEST(LogfoldListing, ProgramPrintsTheListingAndEndsWithStatusZero) {
  testsupport::TempDir dir;
  fillExampleDirectory(dir);
  testsupport::writeFile(dir.file("mes01.log"), "");
  makeDirectory(dir.file("EMPTY"));
  const std::string logfold = testsupport::programPath("logfold");

  struct Case {
    std::string directory;
    std::string switchText;
    std::string expected;
  };
  const Case cases[] = {
      {dir.path(), "-LS", "MES00.ALL\r\nMES00.LOG\r\nREADME\r\nmes01.log\r\n"},
      {dir.path(), "-lsg", "MES00\r\nmes01\r\n"},
      {dir.path(), "-LSG", "MES00\r\nmes01\r\n"},
      {dir.path(), "-LGS", "MES00\r\nmes01\r\n"},
      {dir.path(), "-LDS", "EMPTY\r\nFORUM1\r\nMAIL\r\n"},
      {dir.path(), "-LDGS", "EMPTY\r\nFORUM1\r\nMAIL\r\n"},
      {dir.file("EMPTY"), "-L", ""},
      {dir.file("MISSING"), "-LS", ""},
  };
  for (const Case& c : cases) {
    const testsupport::RunResult result =
        testsupport::runProgram(logfold, {c.directory, c.switchText});
    EXPECT_EQ(result.status, 0) << c.switchText;
    EXPECT_EQ(result.out, c.expected) << c.switchText;
  }
  // -SD lists as -L does: every file, in the order of the directory.
  std::string inOrder;
  for (const std::string& line : inDirectoryOrder(dir.path(), platform::EntryKind::File))
    inOrder += line;
  for (const char* switchText : {"-L", "-SD"}) {
    const testsupport::RunResult result =
        testsupport::runProgram(logfold, {dir.path(), switchText});
    EXPECT_EQ(result.status, 0) << switchText;
    EXPECT_EQ(result.out, inOrder) << switchText;
  }
}

// A listing that could not be written is a failure, said on standard error; a directory with
// nothing to list still ends with 0, since nothing had to be written. Standard output is
// /dev/full, opened for the program as its descriptor 1; the device itself stays a device.
TEST(LogfoldListing, ListingThatCannotBeWrittenFails) {
  testsupport::TempDir dir;
  fillExampleDirectory(dir);
  makeDirectory(dir.file("EMPTY"));
  const std::string unwritten =
      "logfold: standard output: the listing could not be written: No space left on device\r\n";
  struct Case {
    std::string directory;
    std::string switchText;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {dir.path(), "-L", 255, unwritten},
      {dir.path(), "-LS", 255, unwritten},
      {dir.path(), "-LG", 255, unwritten},
      {dir.path(), "-LGS", 255, unwritten},
      {dir.path(), "-LD", 255, unwritten},
      {dir.path(), "-SD", 255, unwritten},
      {dir.file("EMPTY"), "-L", 0, ""},
      {dir.file("EMPTY"), "-LD", 0, ""},
      // Nothing to write, but the directory could not be read: said on standard error.
      {dir.file("MISSING"), "-LS", 0,
       "logfold: " + dir.file("MISSING") + ": No such file or directory\r\n"},
  };
  for (const Case& c : cases) {
    const testsupport::RunResult result = testsupport::runProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", testsupport::programPath("logfold"),
                    c.directory, c.switchText});
    EXPECT_EQ(result.status, c.status) << c.directory << " " << c.switchText;
    EXPECT_EQ(result.err, c.err) << c.directory << " " << c.switchText;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
  // The same listings on a working output end with 0.
  const testsupport::RunResult listed =
      testsupport::runProgram(testsupport::programPath("logfold"), {dir.path(), "-LDS"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "EMPTY\r\nFORUM1\r\nMAIL\r\n");
}

}  // namespace
