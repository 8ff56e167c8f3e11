// The path and switch rules of this system: "/" separates, only "-" begins a switch, no drive
// letters, and bytes are plain bytes (no Shift-JIS lead bytes in POSIX paths).
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string_view>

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

}  // namespace
