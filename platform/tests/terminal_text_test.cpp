// The conversion for a terminal: Shift-JIS in writes of any size to the locale's set, line
// ends, the framing of a message, bytes that cannot be shown, the end of the last line.
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/terminal_converter.h"

namespace {

using platform::TerminalConverter;

bool appendTo(void* context, const unsigned char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
  return true;
}

bool refuse(void*, const unsigned char*, std::size_t) {
  return false;
}

std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// What the terminal gets for the writes, one after another, and after each write.
struct Screen {
  std::string shown;
  std::vector<std::string> afterEachWrite;
};

Screen convert(const std::vector<std::string>& writes, const char* target = "UTF-8",
               bool finish = true) {
  Screen screen;
  TerminalConverter converter;
  EXPECT_TRUE(converter.open(target, {&appendTo, &screen.shown}));
  for (const std::string& write : writes) {
    EXPECT_TRUE(converter.write(bytesOf(write)));
    screen.afterEachWrite.push_back(screen.shown);
  }
  if (finish) {
    EXPECT_TRUE(converter.finish());
  }
  return screen;
}

// 発言 and 未設定 in Shift-JIS and in UTF-8.
const std::string kRemarkSjis = "\x94\xad\x8c\xbe";
const std::string kRemarkUtf8 = "\xe7\x99\xba\xe8\xa8\x80";
const std::string kUnsetSjis = "\x96\xa2\x90\xdd\x92\xe8";
const std::string kUnsetUtf8 = "\xe6\x9c\xaa\xe8\xa8\xad\xe5\xae\x9a";

struct ConversionCase {
  const char* what;
  std::vector<std::string> writes;
  std::string shown;  // after finish()
};

TEST(TerminalConverter, ConvertsTextLineEndsAndFraming) {
  const ConversionCase cases[] = {
      {"double-byte text", {"30 " + kRemarkSjis + "\r\n"}, "30 " + kRemarkUtf8 + "\n"},
      {"half-width katakana and backslash", {"\xb1\x5c\r\n"}, "\xef\xbd\xb1\\\n"},
      {"CR LF and LF are one line end each", {"a\r\nb\nc\r\n"}, "a\nb\nc\n"},
      {"empty lines stay", {"\r\n\r\n\n"}, "\n\n\n"},
      {"CR LF split between writes", {"a\r", "\nb\r\n"}, "a\nb\n"},
      {"framed message ends its line",
       {"\r\x1bT\a" + kUnsetSjis + ": NOPE.LOG\r"},
       kUnsetUtf8 + ": NOPE.LOG\n"},
      {"framed message after open text starts a new line",
       {"usage", "\r\x1bT\amsg\r"},
       "usage\nmsg\n"},
      {"framing split between writes", {"\r\x1b", "T\a", "msg\r", "\r\n"}, "msg\n"},
      {"an ESC of anything else stays", {"a\x1b[0m\r\n"}, "a\x1b[0m\n"},
      {"lead byte before a line end", {"\x94\r\nx\r\n"}, "?\nx\n"},
      {"lead byte before a space", {"\x94 A\r\n"}, "? A\n"},
      {"lead and trail make one character",
       {"\x94"
        "A\r\n"},
       "\xe5\xb0\xbf\n"},
      {"bytes outside the set", {"\x80\xa0\xfd\r\n"}, "???\n"},
      {"a pair without a character is one ?", {"\x85\x40z\r\n"}, "?z\n"},
      {"the last line gets a line end", {"version 0.40"}, "version 0.40\n"},
      {"a lead byte left at the end", {"ab\x94"}, "ab?\n"},
      {"nothing written, nothing shown", {}, ""},
      {"an ended line gets no second end", {"done\r\n"}, "done\n"},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(convert(c.writes).shown, c.shown) << c.what;
  }
}

// Every place a write can be cut gives what one write gives, and a lead byte at the cut waits
// for its trail byte instead of being shown.
TEST(TerminalConverter, AWriteCutAnywhereConvertsAsAWhole) {
  const std::string text = "30 " + kRemarkSjis + "\r\n\r\x1bT\a" + kUnsetSjis + ": x\r";
  const std::string whole = convert({text}).shown;
  ASSERT_EQ(whole, "30 " + kRemarkUtf8 + "\n" + kUnsetUtf8 + ": x\n");
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Screen screen = convert({text.substr(0, cut), text.substr(cut)});
    EXPECT_EQ(screen.shown, whole) << cut;
  }
  Screen split = convert({"a\x94", "\xad", "\x8c", "\xbe"});
  EXPECT_EQ(split.afterEachWrite[0], "a");
  EXPECT_EQ(split.afterEachWrite[1], "a\xe7\x99\xba");
  EXPECT_EQ(split.afterEachWrite[2], "a\xe7\x99\xba");
  EXPECT_EQ(split.shown, "a" + kRemarkUtf8 + "\n");
}

// Text longer than the converter's buffer comes out whole.
TEST(TerminalConverter, LongTextComesOutWhole) {
  std::string text, expected;
  for (int i = 0; i < 5000; ++i) {
    text += kRemarkSjis + "\r\n";
    expected += kRemarkUtf8 + "\n";
  }
  EXPECT_EQ(convert({text}).shown, expected);
}

// A locale whose set has no kanji shows each as "?"; nothing is dropped.
TEST(TerminalConverter, ACharacterTheLocaleLacksIsOneQuestionMark) {
  EXPECT_EQ(convert({"30 " + kRemarkSjis + "\r\n"}, "ANSI_X3.4-1968").shown, "30 ??\n");
}

TEST(TerminalConverter, AFailedWriteIsReported) {
  TerminalConverter converter;
  ASSERT_TRUE(converter.open("UTF-8", {&refuse, nullptr}));
  EXPECT_FALSE(converter.write(bytesOf("text\r\n")));
  EXPECT_TRUE(converter.write(bytesOf("")));
}

TEST(TerminalConverter, AnUnknownCharacterSetIsRefused) {
  TerminalConverter converter;
  EXPECT_FALSE(converter.open("NO-SUCH-SET", {&appendTo, nullptr}));
}

TEST(TerminalText, NamesOfShiftJis) {
  for (const char* name : {"SHIFT_JIS", "Shift_JIS", "shift-jis", "SJIS", "sjis", "CP932", "cp932",
                           "WINDOWS-31J", "windows-31j", "MS_KANJI", "SHIFT_JISX0213"}) {
    EXPECT_TRUE(platform::isShiftJisName(name)) << name;
  }
  for (const char* name : {"UTF-8", "EUC-JP", "ANSI_X3.4-1968", "ISO-8859-1", "", "SJIS2"}) {
    EXPECT_FALSE(platform::isShiftJisName(name)) << name;
  }
}

TEST(TerminalText, CharacterSetOfALocaleName) {
  EXPECT_EQ(platform::codesetOfLocaleName("ja_JP.UTF-8"), "UTF-8");
  EXPECT_EQ(platform::codesetOfLocaleName("de_DE.ISO-8859-15@euro"), "ISO-8859-15");
  EXPECT_EQ(platform::codesetOfLocaleName("C.utf8"), "utf8");
  EXPECT_EQ(platform::codesetOfLocaleName("ja_JP"), "");
  EXPECT_EQ(platform::codesetOfLocaleName(""), "");
}

}  // namespace
