// The path and switch rules of this system: "/" separates, only "-" begins a switch, no drive
// letters, and bytes are plain bytes (no Shift-JIS lead bytes in POSIX paths). Then both rule
// sets by name: the Windows rules ("\" and ":" separate, "/" too as the system reads a path,
// drive letters, "-" or "/" begins a switch, double-byte Shift-JIS characters walked whole),
// checked here on any system, and the DOS wildcard matcher under each.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/directory_search.h"

namespace {

TEST(Paths, OnlyADashBeginsASwitch) {
  EXPECT_TRUE(platform::beginsSwitch('-'));
  EXPECT_FALSE(platform::beginsSwitch('/'));
  EXPECT_FALSE(platform::beginsSwitch('M'));
}

TEST(Paths, OnlyASlashSeparates) {
  EXPECT_TRUE(platform::isDirectorySeparator('/'));
  EXPECT_FALSE(platform::isDirectorySeparator('\\'));
  EXPECT_FALSE(platform::isDirectorySeparator(':'));
  EXPECT_FALSE(platform::isSystemSeparator('\\'));
  EXPECT_EQ(platform::kPreferredSeparator, '/');
}

TEST(Paths, NoDriveLetters) {
  EXPECT_FALSE(platform::hasDriveLetter("C:MES01.LOG"));
  EXPECT_FALSE(platform::hasDriveLetter("C:\\HOST\\MES01.LOG"));
}

TEST(Paths, TheLastSeparatorIsFoundInEveryPath) {
  struct Case {
    std::string_view path;
    std::size_t separator;
  };
  constexpr std::size_t npos = std::string_view::npos;
  const Case cases[] = {
      {"MES01.LOG", npos},
      {"/MES01.LOG", 0},
      {"host/forum/MES01.LOG", 10},
      {"host/forum/", 10},
      {"C:\\HOST\\MES01.LOG", npos},
      // 0x95 is a lead byte on Windows only; here the "/" after it still separates.
      {"\x95/MES01.LOG", 1},
      {"\x95\\MES01.LOG", npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::lastDirectorySeparator(c.path), c.separator) << c.path;
    EXPECT_EQ(platform::lastSystemSeparator(c.path), c.separator) << c.path;
  }
  EXPECT_FALSE(platform::beginsDoubleByteCharacter(0x95));
}

using platform::PathRules;
constexpr std::size_t npos = std::string_view::npos;

// The rules this system's functions apply are the ones kPathRules names.
TEST(PathRules, TheSystemsFunctionsApplyTheRulesOfTheSystem) {
  EXPECT_EQ(platform::kPathRules, platform::kWindowsPaths ? PathRules::windows : PathRules::posix);
  for (int value = 0; value < 256; ++value) {
    char byte = static_cast<char>(value);
    SCOPED_TRACE(value);
    EXPECT_EQ(platform::beginsDoubleByteCharacter(static_cast<unsigned char>(value)),
              platform::beginsDoubleByteCharacter(static_cast<unsigned char>(value),
                                                  platform::kPathRules));
    EXPECT_EQ(platform::isDirectorySeparator(byte),
              platform::isDirectorySeparator(byte, platform::kPathRules));
    EXPECT_EQ(platform::isSystemSeparator(byte),
              platform::isSystemSeparator(byte, platform::kPathRules));
    EXPECT_EQ(platform::beginsSwitch(byte), platform::beginsSwitch(byte, platform::kPathRules));
  }
  for (std::string_view path : {"C:\\HOST\\MES01.LOG", "a/b\\c:d", "\x95\\x", "\x95/x", "x\x95"}) {
    EXPECT_EQ(platform::lastSystemSeparator(path),
              platform::lastSystemSeparator(path, platform::kPathRules))
        << path;
    EXPECT_EQ(platform::lastDirectorySeparator(path),
              platform::lastDirectorySeparator(path, platform::kPathRules))
        << path;
  }
}

TEST(PathRules, OnWindowsADashOrASlashBeginsASwitch) {
  EXPECT_TRUE(platform::beginsSwitch('-', PathRules::windows));
  EXPECT_TRUE(platform::beginsSwitch('/', PathRules::windows));
  EXPECT_FALSE(platform::beginsSwitch('\\', PathRules::windows));
  EXPECT_FALSE(platform::beginsSwitch('M', PathRules::windows));
  EXPECT_TRUE(platform::beginsSwitch('-', PathRules::posix));
  EXPECT_FALSE(platform::beginsSwitch('/', PathRules::posix));
}

TEST(PathRules, DriveLettersOnlyOnWindows) {
  EXPECT_TRUE(platform::hasDriveLetter("C:MES01.LOG", PathRules::windows));
  EXPECT_TRUE(platform::hasDriveLetter("z:\\", PathRules::windows));
  EXPECT_FALSE(platform::hasDriveLetter("1:MES01.LOG", PathRules::windows));
  EXPECT_FALSE(platform::hasDriveLetter("C", PathRules::windows));
  EXPECT_FALSE(platform::hasDriveLetter("C:MES01.LOG", PathRules::posix));
}

TEST(PathRules, ALeadByteAndTheByteAfterItAreOneCharacterOnWindows) {
  struct Case {
    std::string_view text;
    std::size_t at;
    std::size_t windows;
  };
  const Case cases[] = {
      {"\x95\x5C", 0, 2},  // a trail byte 0x5C
      {"\x81\x40", 0, 2},  // the first lead byte
      {"\x9F\x40", 0, 2},  // the last of the first range
      {"\xE0\x40", 0, 2},  // the first of the second range
      {"\xFC\x40", 0, 2},  // the last lead byte
      {"\x80\x40", 0, 1},  // no lead byte
      {"\xA0\x40", 0, 1},  // no lead byte
      {"\xB1\x40", 0, 1},  // a half-width katakana
      {"\xDF\x40", 0, 1},  // a half-width katakana
      {"\xFD\x40", 0, 1},  // no lead byte
      {"A\x95", 1, 1},     // a lead byte at the end stands alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::characterLength(c.text, c.at, PathRules::windows), c.windows) << c.text;
    EXPECT_EQ(platform::characterLength(c.text, c.at, PathRules::posix), 1u) << c.text;
  }
}

struct SplitCase {
  std::string_view path;
  std::size_t systemSeparator;     // the last separator as the system reads the path
  std::size_t directorySeparator;  // the last one by the product's rule
  std::string_view name;           // fileNamePart
  std::string_view directory;      // directoryPrefix
};

void expectSplits(const SplitCase& c, PathRules rules) {
  EXPECT_EQ(platform::lastSystemSeparator(c.path, rules), c.systemSeparator) << c.path;
  EXPECT_EQ(platform::lastDirectorySeparator(c.path, rules), c.directorySeparator) << c.path;
  EXPECT_EQ(platform::fileNamePart(c.path, rules), c.name) << c.path;
  EXPECT_EQ(platform::directoryPrefix(c.path, rules), c.directory) << c.path;
  EXPECT_EQ(std::string(c.directory) + std::string(c.name), c.path);
}

// 0x95 0x5C is the kanji of a directory named "表": its 0x5C is no "\".
TEST(PathRules, WindowsPathsSplitAtBackslashColonAndSlashButNeverAtATrailByte) {
  const SplitCase cases[] = {
      {"MES01.LOG", npos, npos, "MES01.LOG", ""},
      {"\\MES01.LOG", 0, 0, "MES01.LOG", "\\"},
      {"C:MES01.LOG", 1, 1, "MES01.LOG", "C:"},
      {"C:\\MES01.LOG", 2, 2, "MES01.LOG", "C:\\"},
      {"C:\\HOST\\FORUM\\MES01.LOG", 13, 13, "MES01.LOG", "C:\\HOST\\FORUM\\"},
      {"C:/HOST/MES01.LOG", 7, 1, "MES01.LOG", "C:/HOST/"},
      {"host\\forum\\", 10, 10, "", "host\\forum\\"},
      {"\x95\x5C\\MES01.LOG", 2, 2, "MES01.LOG", "\x95\x5C\\"},
      {"C:\\\x95\x5C\\MES01.ALL", 5, 5, "MES01.ALL", "C:\\\x95\x5C\\"},
      {"\x95\x5CMES01.LOG", npos, npos, "\x95\x5CMES01.LOG", ""},
      {"ARC\\\x95\x5C.ALL", 3, 3, "\x95\x5C.ALL", "ARC\\"},
      {"\x95\x5C\x95\x5C", npos, npos, "\x95\x5C\x95\x5C", ""},
      // A half-width katakana is one byte: the "\" after it separates.
      {"\xB1\\MES01.LOG", 1, 1, "MES01.LOG", "\xB1\\"},
      // A lead byte at the end stands alone.
      {"ARC\\\x95", 3, 3, "\x95", "ARC\\"},
  };
  for (const SplitCase& c : cases) expectSplits(c, PathRules::windows);
}

TEST(PathRules, PosixPathsSplitAtSlashAlone) {
  const SplitCase cases[] = {
      {"MES01.LOG", npos, npos, "MES01.LOG", ""},
      {"/MES01.LOG", 0, 0, "MES01.LOG", "/"},
      {"host/forum/MES01.LOG", 10, 10, "MES01.LOG", "host/forum/"},
      {"C:\\HOST\\MES01.LOG", npos, npos, "C:\\HOST\\MES01.LOG", ""},
      {"C:MES01.LOG", npos, npos, "C:MES01.LOG", ""},
      {"\x95\x5C/MES01.LOG", 2, 2, "MES01.LOG", "\x95\x5C/"},
      // Bytes are plain bytes: a "/" after 0x95 separates.
      {"\x95/MES01.LOG", 1, 1, "MES01.LOG", "\x95/"},
  };
  for (const SplitCase& c : cases) expectSplits(c, PathRules::posix);
}

struct WildcardRuleCase {
  const char* pattern;
  const char* name;
  bool windows;
  bool posix;
};

// "\x83\x41" and "\x83\x61" are two katakana that differ only in a trail byte that would be
// "A" and "a" if it stood alone.
TEST(PathRules, DosWildcardsNeverFoldATrailByte) {
  const WildcardRuleCase cases[] = {
      {"\x83\x41.LOG", "\x83\x61.LOG", false, true},
      {"\x83\x61.LOG", "\x83\x41.LOG", false, true},
      {"\x83\x7A.LOG", "\x83\x5A.LOG", false, true},
      {"\x83\x61.LOG", "\x83\x61.log", true, true},
      {"*.LOG", "\x83\x61.log", true, true},
      // "*" never ends inside a character: the trail byte is not a letter "a" of its own.
      {"*A.LOG", "\x83\x61.LOG", false, true},
      {"*a.LOG", "\x83\x61.LOG", false, true},
      {"*\x83\x61.LOG", "MES\x83\x61.LOG", true, true},
      // "?" is one character, a double-byte one too.
      {"MES?.LOG", "MES\x95\x5C.LOG", true, false},
      {"MES??.LOG", "MES\x95\x5C.LOG", false, true},
      // Half-width katakana are single bytes; the letter after one is folded.
      {"\xB1"
       "A.LOG",
       "\xB1"
       "a.LOG",
       true, true},
      // A lead byte at the end of a name stands alone.
      {"MES?", "MES\x95", true, true},
  };
  for (const WildcardRuleCase& c : cases) {
    EXPECT_EQ(platform::matchesDosWildcard(c.pattern, c.name, PathRules::windows), c.windows)
        << c.pattern << " " << c.name;
    EXPECT_EQ(platform::matchesDosWildcard(c.pattern, c.name, PathRules::posix), c.posix)
        << c.pattern << " " << c.name;
    EXPECT_EQ(platform::matchesDosWildcard(c.pattern, c.name),
              platform::kWindowsPaths ? c.windows : c.posix)
        << c.pattern << " " << c.name;
  }
}

}  // namespace
