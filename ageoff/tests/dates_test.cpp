// Decimal fields, day numbers, the year window and the options that set the threshold.
#include "ageoff/dates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ageoff/settings.h"
#include "fixtures.h"

namespace {

using ageoff::DateOrder;

// The span points into the string's own buffer and copies nothing, so it is valid only while that
// string lives. In bytes("98/12/01") the temporary string lasts to the end of the full expression,
// which covers the call around it; don't keep such a span in a variable.
std::span<const unsigned char> bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(AgeoffReadDecimal, SkipsBlanksTakesASignAndStopsAtANonDigit) {
  EXPECT_EQ(ageoff::readDecimal(" \t 42x"), 42);
  EXPECT_EQ(ageoff::readDecimal("+7"), 7);
  EXPECT_EQ(ageoff::readDecimal("-12"), -12);
  EXPECT_EQ(ageoff::readDecimal("m"), 0);
  EXPECT_EQ(ageoff::readDecimal(""), 0);
  // Blanks are skipped in front of the sign but not after it, so the number ends before its first
  // digit and the result is 0, not -5.
  EXPECT_EQ(ageoff::readDecimal("- 5"), 0);
  // Twenty digits are too many even for 64 bits, so the value must stop at the limit while it is
  // being read. The limit is the same on both sides: the lowest result is -2147483647, one above
  // the least 32-bit value.
  EXPECT_EQ(ageoff::readDecimal("99999999999999999999"), 2147483647);
  EXPECT_EQ(ageoff::readDecimal("-99999999999999999999"), -2147483647);
}

// A day number is the year times 365, plus the days of the months before, plus the day less one.
// For 98/03/01 that is 98 * 365 + 31 + 28 + 0 = 35829, with 28 days for February. December 31 is
// day 364 of its year, so the next year's first day follows it directly.
TEST(AgeoffDayNumber, UsesThe365DayCalendar) {
  EXPECT_EQ(ageoff::dayNumber(0, 1, 1), 0);
  EXPECT_EQ(ageoff::dayNumber(0, 0, 1), 0);  // month 0 counts as January
  EXPECT_EQ(ageoff::dayNumber(98, 3, 1), 98 * 365 + 59);
  EXPECT_EQ(ageoff::dayNumber(99, 12, 31), 99 * 365 + 364);
  EXPECT_EQ(ageoff::dayNumberOfText(bytes("98/12/01")), 98 * 365 + 334);
  EXPECT_EQ(ageoff::dayNumberOfText(bytes(" 8/ 2/ 3")), 8 * 365 + 31 + 2);
}

TEST(AgeoffDayNumber, MonthsOutsideTheTableCountAsItsEnds) {
  EXPECT_EQ(ageoff::dayNumber(98, 13, 1), ageoff::dayNumber(98, 12, 1));
  EXPECT_EQ(ageoff::dayNumber(98, 99, 5), ageoff::dayNumber(98, 12, 5));
  EXPECT_EQ(ageoff::dayNumber(98, -5, 5), ageoff::dayNumber(98, 1, 5));
  // The sign takes one of the two places of the month field, so "-9" reads as minus nine and is
  // raised to January.
  EXPECT_EQ(ageoff::dayNumberOfText(bytes("98/-9/05")), ageoff::dayNumber(98, 1, 5));
}

TEST(AgeoffDayNumber, AShortTextReadsWhatItHolds) {
  // The month field holds just "1", and the day, which is not there, reads as 0 and not as the
  // first.
  EXPECT_EQ(ageoff::dayNumberOfText(bytes("98/1")), ageoff::dayNumber(98, 1, 0));
  EXPECT_EQ(ageoff::dayNumberOfText(bytes("")), ageoff::dayNumber(0, 0, 0));
}

struct CompareCase {
  const char* name;
  std::string date;
  std::int64_t threshold;
  DateOrder expected;
};

// Test output names a row by its description.
void PrintTo(const CompareCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffCompareDate : public testing::TestWithParam<CompareCase> {};

TEST_P(AgeoffCompareDate, PlacesTheYearNearTheThreshold) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(ageoff::compareDate(bytes(c.date), c.threshold), c.expected) << c.name;
}

const std::int64_t k981201 = ageoff::dayNumber(98, 12, 1);

// A two-digit year is moved by a century when it lies more than 50 years from the threshold's
// year. With a threshold in 99, year 48 is 51 back and becomes 148, while 49 is exactly 50 back
// and stays. With a threshold in 00, year 51 becomes -49, while 50 stays. By the same shift
// 99/12/31 is -1 * 365 + 364 = -1, the day before day 0, and 99/12/22 is -365 + 334 + 21 = -10,
// the negative threshold of the last rows.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffCompareDate,
    testing::Values(
        CompareCase{"threshold day is not old", "98/12/01", k981201, DateOrder::sameDay},
        CompareCase{"day before is old", "98/11/30", k981201, DateOrder::old},
        CompareCase{"day after is newer", "98/12/02", k981201, DateOrder::newer},
        CompareCase{"99/12/31 is one day before 00/01/01", "99/12/31", 0, DateOrder::old},
        CompareCase{"00/01/01 on a threshold of 00/01/01", "00/01/01", 0, DateOrder::sameDay},
        CompareCase{"year 48 after a threshold in 99 is 148", "48/01/01",
                    ageoff::dayNumber(99, 6, 1), DateOrder::newer},
        CompareCase{"year 49 after a threshold in 99 stays 49", "49/12/31",
                    ageoff::dayNumber(99, 6, 1), DateOrder::old},
        CompareCase{"year 51 before a threshold in 00 is 1951", "51/01/01",
                    ageoff::dayNumber(0, 6, 1), DateOrder::old},
        CompareCase{"year 50 before a threshold in 00 stays 50", "50/01/01",
                    ageoff::dayNumber(0, 6, 1), DateOrder::newer},
        CompareCase{"negative threshold reaching into the year before", "99/12/25",
                    ageoff::dayNumber(0, 1, 1) - 10, DateOrder::newer},
        CompareCase{"negative threshold, older day", "99/12/10", ageoff::dayNumber(0, 1, 1) - 10,
                    DateOrder::old},
        CompareCase{"threshold itself in that case", "99/12/22", ageoff::dayNumber(0, 1, 1) - 10,
                    DateOrder::sameDay},
        CompareCase{"month 13 reads as December", "98/13/01", k981201, DateOrder::sameDay}),
    ageoff_test::caseName<CompareCase>);

struct OptionCase {
  const char* name;
  std::vector<std::string_view> options;
  ageoff::Layout layout;
  std::int64_t keepCount;
  std::int64_t threshold;
};

// Test output names a row by its description.
void PrintTo(const OptionCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffOptions : public testing::TestWithParam<OptionCase> {};

// A fixed day stands in for the clock, so the expected thresholds hold whenever the tests run. It
// is 26 * 365 + 151 + 14 = 9655, and the default of 30 days back gives 9625, which is 26/05/16.
const std::int64_t kToday = ageoff::dayNumber(26, 6, 15);

TEST_P(AgeoffOptions, LaterOptionsOverrideEarlierOnes) {
  const OptionCase& c = GetParam();
  ageoff::RunSettings settings;
  std::string_view refused;
  EXPECT_TRUE(ageoff::readOptions(c.options, kToday, settings, refused)) << c.name;
  EXPECT_EQ(settings.layout, c.layout) << c.name;
  EXPECT_EQ(settings.keepCount, c.keepCount) << c.name;
  EXPECT_EQ(settings.threshold, c.threshold) << c.name;
}

using L = ageoff::Layout;

// "D" sets a date and "d" counts back from the date in force, which is today if no "D" came
// before. So D98/12/01 and then d7 give 36104 - 7 = 36097, or 98/11/24, while a "D" after d7
// replaces the threshold and the seven days are lost. Cut to 16 bits, 70000 would turn into 4464.
// The row with d40000 expects 9655 - 40000 = -30345: a negative threshold is a legal result.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffOptions,
    testing::Values(
        OptionCase{"defaults", {}, L::plain, 300, kToday - 30},
        OptionCase{"H then M", {"H", "M"}, L::m, 300, kToday - 30},
        OptionCase{"Mail is M", {"Mail"}, L::m, 300, kToday - 30},
        OptionCase{"d7", {"d7"}, L::plain, 300, kToday - 7},
        OptionCase{"D then d", {"D98/12/01", "d7"}, L::plain, 300, ageoff::dayNumber(98, 11, 24)},
        OptionCase{"d then D", {"d7", "D98/12/01"}, L::plain, 300, ageoff::dayNumber(98, 12, 1)},
        OptionCase{"count", {"500"}, L::plain, 500, kToday - 30},
        OptionCase{"later count wins", {"500", "20"}, L::plain, 20, kToday - 30},
        OptionCase{"count 0", {"0"}, L::plain, 0, kToday - 30},
        OptionCase{"a count with a plus sign", {"+5"}, L::plain, 5, kToday - 30},
        OptionCase{"a count after blanks", {" \t7"}, L::plain, 7, kToday - 30},
        OptionCase{"a count beyond 16 bits does not wrap", {"70000"}, L::plain, 70000, kToday - 30},
        OptionCase{"d0", {"d0"}, L::plain, 300, kToday},
        OptionCase{
            "D with other separators", {"D98-12-01"}, L::plain, 300, ageoff::dayNumber(98, 12, 1)},
        OptionCase{"days beyond 16 bits do not wrap", {"d40000"}, L::plain, 300, kToday - 40000}),
    ageoff_test::caseName<OptionCase>);

struct RefusedOptionCase {
  const char* name;
  std::vector<std::string_view> options;
  std::string_view refused;
};

// Test output names a row by its description.
void PrintTo(const RefusedOptionCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffRefusedOptions : public testing::TestWithParam<RefusedOptionCase> {};

// What the old reading took for a count of 0 (every message moved) or for a wrong number is
// no option: the first such argument is named, whatever stands around it.
TEST_P(AgeoffRefusedOptions, NoSlipIsReadAsACount) {
  const RefusedOptionCase& c = GetParam();
  ageoff::RunSettings settings;
  std::string_view refused;
  EXPECT_FALSE(ageoff::readOptions(c.options, kToday, settings, refused)) << c.name;
  EXPECT_EQ(refused, c.refused) << c.name;
}

// readDecimal alone can't decide what is a number: it gives 0 for a word or an empty text and
// stops quietly at the "d" of "30d". An option therefore needs a digit, and digits up to its end.
// Dates are stricter here than in dayNumber, which takes month 13 for December, and a day of one
// digit is refused too. Valid neighbours change nothing: of H, m and d30, "m" is handed back.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffRefusedOptions,
    testing::Values(RefusedOptionCase{"lowercase h", {"h"}, "h"},
                    RefusedOptionCase{"lowercase m after H", {"H", "m", "d30"}, "m"},
                    RefusedOptionCase{"a day limit with a dash", {"-d30"}, "-d30"},
                    RefusedOptionCase{"a negative count", {"-5"}, "-5"},
                    RefusedOptionCase{"a word", {"x"}, "x"},
                    RefusedOptionCase{"an empty argument", {""}, ""},
                    RefusedOptionCase{"blanks only", {"  "}, "  "},
                    RefusedOptionCase{"a sign alone", {"+"}, "+"},
                    RefusedOptionCase{"days written after the number", {"30d"}, "30d"},
                    RefusedOptionCase{"d alone", {"d"}, "d"},
                    RefusedOptionCase{"d and a word", {"dx"}, "dx"},
                    RefusedOptionCase{"negative days", {"d-5"}, "d-5"},
                    RefusedOptionCase{"days with more after them", {"d7x"}, "d7x"},
                    RefusedOptionCase{"D alone", {"D"}, "D"},
                    RefusedOptionCase{"D and a word", {"Dtoday"}, "Dtoday"},
                    RefusedOptionCase{"D with a short date", {"D98/12/1"}, "D98/12/1"},
                    RefusedOptionCase{"D with month 13", {"D98/13/01"}, "D98/13/01"},
                    RefusedOptionCase{"D with day 0", {"D98/12/00"}, "D98/12/00"},
                    RefusedOptionCase{"a file name as a third argument", {"B.LOG"}, "B.LOG"}),
    ageoff_test::caseName<RefusedOptionCase>);

// Only a dot after the last separator starts an extension, so "my.logs/MES00" gets ".TMP" added at
// its end. A log already named .TMP gets a second one, because replacing the extension would yield
// the log's own name and the two files would be one.
TEST(AgeoffPaths, TemporaryFileReplacesTheExtensionOfTheNameOnly) {
  EXPECT_EQ(ageoff::temporaryPathFor("MES00.LOG"), "MES00.TMP");
  EXPECT_EQ(ageoff::temporaryPathFor("logs/MES00.LOG"), "logs/MES00.TMP");
  EXPECT_EQ(ageoff::temporaryPathFor("a.b.LOG"), "a.b.TMP");
  EXPECT_EQ(ageoff::temporaryPathFor("MES00"), "MES00.TMP");
  EXPECT_EQ(ageoff::temporaryPathFor("my.logs/MES00"), "my.logs/MES00.TMP");
  EXPECT_EQ(ageoff::temporaryPathFor("./MES00"), "./MES00.TMP");
  EXPECT_EQ(ageoff::temporaryPathFor("MES00.TMP"), "MES00.TMP.TMP");
}

// The work files of the rewrite are named after the temporary file's name, without its
// directory: they go where the log's real file is.
TEST(AgeoffPaths, WorkFileStemIsTheTemporaryFileName) {
  EXPECT_EQ(ageoff::workFileStemFor("MES00.LOG"), "MES00.TMP");
  EXPECT_EQ(ageoff::workFileStemFor("logs/MES00.LOG"), "MES00.TMP");
  EXPECT_EQ(ageoff::workFileStemFor("/var/a.b/MES00"), "MES00.TMP");
  EXPECT_EQ(ageoff::workFileStemFor("my.logs/OLD.TMP"), "OLD.TMP.TMP");
}

// The slash stays on the result, so a file name can be added to it directly; an empty result means
// that the path names no directory.
TEST(AgeoffPaths, ArchiveDirectoryIsUpToTheLastSlash) {
  EXPECT_EQ(ageoff::archiveDirectoryOf("MES00.ALL"), "");
  EXPECT_EQ(ageoff::archiveDirectoryOf("A:MES00.ALL"), "");
  EXPECT_EQ(ageoff::archiveDirectoryOf("old/MES00.ALL"), "old/");
  EXPECT_EQ(ageoff::archiveDirectoryOf("/var/a.b/MES00.ALL"), "/var/a.b/");
  EXPECT_EQ(ageoff::archiveDirectoryOf("back\\slash.ALL"), "");
}

// The same paths by the Windows rules, which hold on Windows and are checked here on any
// system: "\", ":" (a drive letter) and "/" separate, and the trail byte 0x5C of a double-byte
// character (0x95 0x5C, a directory named after that kanji) is no separator.
struct WindowsPathCase {
  const char* name;
  std::string path;
  std::string temporaryPath;     // of the path as a log
  std::string workFileStem;      // of the path as a log
  std::string archiveDirectory;  // of the path as an archive
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the type it prints.
void PrintTo(const WindowsPathCase& row, std::ostream* out) {
  *out << row.name;
}

class AgeoffWindowsPaths : public testing::TestWithParam<WindowsPathCase> {};

TEST_P(AgeoffWindowsPaths, SplitAtBackslashColonAndSlashButNeverAtATrailByte) {
  const WindowsPathCase& c = GetParam();
  constexpr platform::PathRules kWindows = platform::PathRules::windows;
  EXPECT_EQ(ageoff::temporaryPathFor(c.path, kWindows), c.temporaryPath);
  EXPECT_EQ(ageoff::workFileStemFor(c.path, kWindows), c.workFileStem);
  EXPECT_EQ(ageoff::archiveDirectoryOf(c.path, kWindows), c.archiveDirectory);
}

// In "\x95\x5C\\MES00.ALL" the bytes after 95 are 5C 5C: the first belongs to the character, the
// second separates. A plain search for the last backslash would cut the name in the row with "ARC"
// in the middle of its first character. The separator stays with the directory, a colon as well:
// "A:MES00.ALL" gives "A:".
INSTANTIATE_TEST_SUITE_P(
    Table, AgeoffWindowsPaths,
    testing::Values(
        WindowsPathCase{"a name alone", "MES00.LOG", "MES00.TMP", "MES00.TMP", ""},
        WindowsPathCase{"a full path", "C:\\HOST\\FORUM\\MES00.LOG", "C:\\HOST\\FORUM\\MES00.TMP",
                        "MES00.TMP", "C:\\HOST\\FORUM\\"},
        WindowsPathCase{"a drive and a name", "A:MES00.ALL", "A:MES00.TMP", "MES00.TMP", "A:"},
        WindowsPathCase{"the root of the drive", "\\MES00.ALL", "\\MES00.TMP", "MES00.TMP", "\\"},
        WindowsPathCase{"slashes as the system takes them", "C:/HOST/MES00.ALL",
                        "C:/HOST/MES00.TMP", "MES00.TMP", "C:/HOST/"},
        WindowsPathCase{"a dot in a directory", "my.logs\\MES00", "my.logs\\MES00.TMP", "MES00.TMP",
                        "my.logs\\"},
        WindowsPathCase{"a dot in the directory of the drive", "C:my.logs\\OLD.TMP",
                        "C:my.logs\\OLD.TMP.TMP", "OLD.TMP.TMP", "C:my.logs\\"},
        WindowsPathCase{"a directory named by a kanji with trail byte 5C", "\x95\x5C\\MES00.ALL",
                        "\x95\x5C\\MES00.TMP", "MES00.TMP", "\x95\x5C\\"},
        WindowsPathCase{"a name that begins with that kanji",
                        "ARC\\\x95\x5C"
                        "MES00.ALL",
                        "ARC\\\x95\x5C"
                        "MES00.TMP",
                        "\x95\x5C"
                        "MES00.TMP",
                        "ARC\\"},
        WindowsPathCase{"that kanji alone, without an extension", "\x95\x5C", "\x95\x5C.TMP",
                        "\x95\x5C.TMP", ""}),
    ageoff_test::caseName<WindowsPathCase>);

// By the POSIX rules only "/" separates; "\" and ":" are bytes of a name.
TEST(AgeoffPaths, PosixPathsSplitAtSlashAlone) {
  constexpr platform::PathRules kPosix = platform::PathRules::posix;
  // The whole text is one name here, so its last dot is the one in "logs.d", and all that follows
  // it gives way to the new extension. The Windows rules would yield "C:\logs.d\MES00.TMP".
  EXPECT_EQ(ageoff::temporaryPathFor("C:\\logs.d\\MES00", kPosix), "C:\\logs.TMP");
  EXPECT_EQ(ageoff::workFileStemFor("C:\\HOST\\MES00.LOG", kPosix), "C:\\HOST\\MES00.TMP");
  EXPECT_EQ(ageoff::archiveDirectoryOf("C:\\HOST\\MES00.ALL", kPosix), "");
  EXPECT_EQ(ageoff::archiveDirectoryOf("A:MES00.ALL", kPosix), "");
  // 0x95 does not claim the byte after it, so the slash still separates.
  EXPECT_EQ(ageoff::archiveDirectoryOf("\x95/MES00.ALL", kPosix), "\x95/");
  EXPECT_EQ(ageoff::archiveDirectoryOf("\x95\x5C/MES00.ALL", kPosix), "\x95\x5C/");
  EXPECT_EQ(ageoff::workFileStemFor("\x95\x5C/MES00.LOG", kPosix), "MES00.TMP");
}

}  // namespace
