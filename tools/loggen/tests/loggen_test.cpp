// Tests of the sample-log generator: the column rules that the tools recognise, checked with
// recognisers written here from the format's description (not with the generator's own code),
// the manifest's offsets, numbering, dates, threads, passages and line ends, and that the same
// arguments give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "generator.h"
#include "options.h"
#include "support/program_runner.h"

namespace {

// ---- running the generator ------------------------------------------------------------------

struct Generated {
  // The bytes of the log exactly as written, line ends included.
  std::string log;
  // The manifest text that belongs to it, one "number header end" triple per message; parseIndex
  // reads it.
  std::string index;
};

// Runs the real command-line parser on a list of strings. Options keeps what it held before, so a
// caller that reuses it starts from the earlier settings.
loggen::ParseResult parseArgs(const std::vector<std::string>& args, loggen::GenOptions& options,
                              std::string& message) {
  std::vector<std::string> storage = {"loggen"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken once storage is complete; adding a string later could move the others
  // and leave them dangling. No null pointer closes the array, as parseOptions goes by argc.
  for (std::string& arg : storage) argv.push_back(arg.data());
  return loggen::parseOptions(static_cast<int>(argv.size()), argv.data(), options, message);
}

// Parses the arguments and runs the generator in memory, giving the log and its manifest. The
// tests on the structure, numbers and dates of logs all start from here.
Generated generate(const std::vector<std::string>& args) {
  loggen::GenOptions options;
  std::string message;
  // The fixed date comes first: results do not depend on the clock, and a test can still pass its
  // own --today, because the later one wins.
  std::vector<std::string> withDate = {"--today", "2024-03-01"};
  withDate.insert(withDate.end(), args.begin(), args.end());
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(parseArgs(withDate, options, message), loggen::ParseResult::run) << message;
  Generated out;
  loggen::LogWriter log;
  // The writer gets its line end here, from the parsed option, before anything is generated.
  log.eol = loggen::eolBytes(options.eol);
  log.sink.memory = &out.log;
  loggen::IndexWriter index;
  // Switched on directly, so that each run yields a manifest without naming an --index file.
  index.enabled = true;
  index.sink.memory = &out.index;
  loggen::generateLog(options, log, index);
  return out;
}

// One manifest line: the message number and the byte offsets of its header and of its end, the end
// being one past the message's last byte.
struct IndexEntry {
  unsigned number;
  std::size_t header;
  std::size_t end;
};

// Reading stops at the first triple that is incomplete or not numeric, so a damaged manifest shows
// up as too few entries and not as an error.
std::vector<IndexEntry> parseIndex(const std::string& text) {
  std::vector<IndexEntry> entries;
  std::istringstream in(text);
  IndexEntry entry{};
  while (in >> entry.number >> entry.header >> entry.end) entries.push_back(entry);
  return entries;
}

// ---- lines ----------------------------------------------------------------------------------

struct Line {
  std::size_t offset;  // of its first byte
  std::size_t next;    // of the byte after its line end
  std::string text;    // without line end
};

// Cuts the log at each eol, which must not be empty, or start would never move on. "a\r\nb" gives
// {0, 3, "a"} and {3, 4, "b"}. A line end at the very end of the log adds no empty line after it.
std::vector<Line> splitLines(const std::string& log, std::string_view eol) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t found = log.find(eol, start);
    const std::size_t stop = found == std::string::npos ? log.size() : found;
    // For a last line without line end, next is the size of the log, just as it is after a closing
    // line end.
    const std::size_t next = found == std::string::npos ? log.size() : found + eol.size();
    lines.push_back({start, next, log.substr(start, stop - start)});
    start = next;
  }
  return lines;
}

// ---- recognisers, from the format's column rules --------------------------------------------

bool isDigit(char c) {
  // Compares with ASCII bounds and not through the locale, so the bytes of double-byte characters
  // are not taken for digits by accident of the machine's settings.
  return c >= '0' && c <= '9';
}
bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}
// A column past the end reads as '\0', which is no digit, capital, space or punctuation. The
// recognisers below can therefore test fixed columns without checking the length first.
char at(std::string_view line, std::size_t column) {
  return column < line.size() ? line[column] : '\0';
}

// Template letters: C digit, D space or digit, E capital, J space or neither digit nor capital,
// P any byte; other characters stand for themselves.
bool matchTemplate(std::string_view line, std::string_view pattern) {
  // The template describes the start of the line: a shorter line fails, and whatever follows the
  // last template column is not looked at.
  if (line.size() < pattern.size())
    return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = line[i];
    bool ok = false;
    switch (pattern[i]) {
      case 'C':
        ok = isDigit(c);
        break;
      case 'D':
        ok = c == ' ' || isDigit(c);
        break;
      case 'E':
        ok = isCapital(c);
        break;
      case 'J':
        // Lets a mark such as "*" through in this column while keeping digits and capitals out.
        ok = c == ' ' || (!isDigit(c) && !isCapital(c));
        break;
      case 'P':
        ok = true;
        break;
      default:
        ok = c == pattern[i];
        break;
    }
    if (!ok)
      return false;
  }
  return true;
}

// The sender begins at column 23 and the title at column 37, right after the six spaces;
// hReference relies on the latter.
constexpr std::string_view kHTemplate = "CCC  [CC/CC/CC CC:CC]  EEECCCCC      ";
// In the four m templates the subject takes columns 4 to 19 and the sender starts at column 22.
// Here a full date follows at column 40.
constexpr std::string_view kM1 = "DC JPPPPPPPPPPPPPPPP  EEECCCCC          CC/CC/CC CC:CC";
// The sender is three capitals and ">" with twelve free bytes after it, which brings the date to
// column 40 again.
constexpr std::string_view kM2 = "DC JPPPPPPPPPPPPPPPP  EEE>PPPPPPPPPPPP  CC/CC/CC CC:CC";
// The shortest form: nothing is asked for beyond one byte after the ">".
constexpr std::string_view kM3 = "DC JPPPPPPPPPPPPPPPP  EEE>P";
// The date has no year and starts at column 32, eight columns earlier than in the dated forms.
constexpr std::string_view kM4 = "DC JPPPPPPPPPPPPPPPP  EEECCCCC  CC/CC CC:CC";

// 0 none, 1 dated, 2 undated.
int classifyM(std::string_view line) {
  // The dated forms have to be tried first: a line that fits kM2 also fits the shorter kM3 and
  // would otherwise count as undated.
  if (matchTemplate(line, kM1) || matchTemplate(line, kM2))
    return 1;
  if (matchTemplate(line, kM3) || matchTemplate(line, kM4))
    return 2;
  return 0;
}

// Decimal value of the digits at column (after optional spaces), 0 when none.
unsigned long numberAt(std::string_view line, std::size_t column) {
  while (at(line, column) == ' ') ++column;
  // A field of zeros also gives 0, so callers that take 0 for "no number" refuse "000" as well.
  unsigned long value = 0;
  while (isDigit(at(line, column))) value = value * 10 + (line[column++] - '0');
  return value;
}

// 1 sender identifier, 2 three capitals and ">", -1 neither.
int identifierAt(std::string_view line, std::size_t column) {
  // "ABC12345" gives 1, "ABC>" gives 2, and "ABC1234" gives -1 because the fifth digit is missing.
  for (std::size_t i = 0; i < 3; ++i) {
    if (!isCapital(at(line, column + i)))
      return -1;
  }
  if (isCapital(at(line, column + 3)))
    return -1;
  if (at(line, column + 3) == '>')
    return 2;
  for (std::size_t i = 3; i < 8; ++i) {
    if (!isDigit(at(line, column + i)))
      return -1;
  }
  // A sixth digit means a longer word, so "ABC123456" is not an identifier.
  return isDigit(at(line, column + 8)) ? -1 : 1;
}

// The header test of a known layout that the log keeper applies to every line.
bool keeperHeader(std::string_view line, loggen::Layout layout) {
  // Leading spaces are allowed, which covers numbers aligned to the right, but the number must not
  // be 0.
  if (numberAt(line, 0) == 0)
    return false;
  switch (layout) {
    case loggen::Layout::compact:
      // Column 18 holds the first slash of the date, and the sender stands at column 6, straight
      // after the five-column number and a space.
      return at(line, 18) == '/' && identifierAt(line, 6) == 1;
    case loggen::Layout::h:
      return at(line, 5) == '[' && identifierAt(line, 23) == 1;
    case loggen::Layout::m:
      // The units digit of the two-column number is always at column 1. Both sender forms count,
      // hence >= 1.
      return isDigit(at(line, 1)) && identifierAt(line, 22) >= 1;
    case loggen::Layout::plain:
      // Three-digit headers such as "042/001" have the sender at column 10, five-digit ones such
      // as "01234/00001" at column 12.
      return (at(line, 3) == '/' && identifierAt(line, 10) == 1) ||
             (at(line, 5) == '/' && identifierAt(line, 12) == 1);
  }
  return false;
}

// The stricter test of the first header, which decides a log's layout: -1 or the layout.
int keeperFirstHeader(std::string_view line) {
  // From here on k is the current column, moved over the leading spaces, the number and the spaces
  // after it. Each layout is told apart by what stands there.
  std::size_t k = 0;
  while (at(line, k) == ' ') ++k;
  if (k > 2)
    return -1;
  unsigned long number = 0;
  while (isDigit(at(line, k))) number = number * 10 + (line[k++] - '0');
  if (number == 0)
    return -1;
  if (at(line, k) == '/') {
    // In both plain forms the sender is seven columns after the slash: 3 + 7 = 10 and 5 + 7 = 12.
    return identifierAt(line, k + 7) == 1 && (k == 3 || k == 5) ? 3 : -1;
  }
  if (at(line, k) != ' ')
    return -1;
  while (at(line, k) == ' ') ++k;
  // A sender right after the number means compact. In "  100 ABC12345" the number ends before
  // column 5 and k arrives at 6.
  if (identifierAt(line, k) == 1)
    return 0;
  if (at(line, k) == '[') {
    // With the bracket at column 5 these are column 8 for the first slash, 17 for the colon and 23
    // for the sender.
    return at(line, k + 3) == '/' && at(line, k + 12) == ':' && identifierAt(line, k + 18) == 1
               ? 1
               : -1;
  }
  // In the m layout k stands at the subject, normally column 4, and 4 + 18 = 22 is the sender's
  // column.
  return identifierAt(line, k + 18) >= 1 ? 2 : -1;
}

// Translates a layout into the result codes of keeperFirstHeader. They differ from the order of
// the enumerators, so a cast would not do.
int layoutCode(loggen::Layout layout) {
  switch (layout) {
    case loggen::Layout::compact:
      return 0;
    case loggen::Layout::h:
      return 1;
    case loggen::Layout::m:
      return 2;
    case loggen::Layout::plain:
      return 3;
  }
  return -1;
}

// Header-list tests of the plain layout.
bool listThreeDigit(std::string_view line) {
  // The product is a short way to ask that both numbers are present and not 0.
  return at(line, 3) == '/' && at(line, 7) == ' ' && numberAt(line, 0) * numberAt(line, 4) != 0;
}
bool listFiveDigit(std::string_view line) {
  // The same test with two more digits in each number, which moves the slash to column 5 and the
  // space to column 11.
  return at(line, 5) == '/' && at(line, 11) == ' ' && numberAt(line, 0) * numberAt(line, 6) != 0;
}
bool listDateLine(std::string_view line) {
  // Year, month and day must all be nonzero, so a two-digit year of 00 does not pass; the tests
  // that use this keep to 2024.
  return at(line, 9) == '/' && at(line, 12) == '/' && at(line, 18) == ':' &&
         numberAt(line, 7) * numberAt(line, 10) * numberAt(line, 13) != 0;
}
bool listHHeader(std::string_view line) {
  // Number, year, month and day are read at columns 0, 6, 9 and 12, and as in listDateLine none of
  // them may be 0.
  return at(line, 3) == ' ' && at(line, 4) == ' ' && at(line, 5) == '[' && at(line, 20) == ']' &&
         numberAt(line, 0) * numberAt(line, 6) * numberAt(line, 9) * numberAt(line, 12) != 0;
}

// The reference search of the h-layout header list: in the title, "#n" or "Re?n"; else "#nnn"
// in the first ten bytes of the first two body lines. 0 when none.
unsigned long limitedNumber(std::string_view text, std::size_t column) {
  // Reads three digits at most, so "#1234" refers to 123.
  unsigned long value = 0;
  for (std::size_t i = 0; i < 3 && isDigit(at(text, column + i)); ++i) {
    value = value * 10 + (text[column + i] - '0');
  }
  return value;
}
// Returns the first hit in search order: the title from left to right, then the first body line,
// then the second. A number of 0 does not count as a hit, and the search goes on.
unsigned long hReference(std::string_view header, std::string_view body1, std::string_view body2) {
  const std::string_view title = header.size() > 37 ? header.substr(37) : std::string_view();
  for (std::size_t i = 0; i < 40 && i < title.size(); ++i) {
    if (title[i] == '#' && limitedNumber(title, i + 1) != 0)
      return limitedNumber(title, i + 1);
    if ((title[i] == 'R' || title[i] == 'r') &&
        (at(title, i + 1) == 'E' || at(title, i + 1) == 'e') && limitedNumber(title, i + 3) != 0) {
      // The number starts three bytes after the "R", so any single character may stand between
      // "Re" and the digits, as in "Re:12".
      return limitedNumber(title, i + 3);
    }
  }
  for (std::string_view body : {body1, body2}) {
    for (std::size_t i = 0; i < 10 && i < body.size(); ++i) {
      if (body[i] == '#' && limitedNumber(body, i + 1) != 0)
        return limitedNumber(body, i + 1);
    }
  }
  return 0;
}

// The strict side of the check: all recognisers for the layout have to agree. Its counterpart
// looksLikeHeader is satisfied when one of them matches.
bool isHeaderOf(std::string_view line, loggen::Layout layout) {
  switch (layout) {
    case loggen::Layout::compact:
      return keeperHeader(line, layout);
    case loggen::Layout::h:
      return matchTemplate(line, kHTemplate) && listHHeader(line) && keeperHeader(line, layout);
    case loggen::Layout::m:
      return classifyM(line) != 0 && keeperHeader(line, layout);
    case loggen::Layout::plain:
      return isDigit(at(line, 0)) && (listThreeDigit(line) || listFiveDigit(line)) &&
             keeperHeader(line, layout);
  }
  return false;
}

// Any tool would take this line for a message start.
bool looksLikeHeader(std::string_view line, loggen::Layout layout) {
  switch (layout) {
    case loggen::Layout::compact:
      return keeperHeader(line, layout);
    case loggen::Layout::h:
      return matchTemplate(line, kHTemplate) || listHHeader(line) || keeperHeader(line, layout);
    case loggen::Layout::m:
      return classifyM(line) != 0 || keeperHeader(line, layout);
    case loggen::Layout::plain:
      // In the plain layout a digit in column 0 is enough, so a body or marker line that merely
      // starts with a digit already counts as a false header.
      return isDigit(at(line, 0)) || listThreeDigit(line) || listFiveDigit(line) ||
             keeperHeader(line, layout);
  }
  return false;
}

// Understands "--layout" and its value as two separate arguments, not the "=" form, and uses the
// first one it finds. The parameter lists below are written accordingly.
loggen::Layout layoutOf(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--layout")
      continue;
    if (args[i + 1] == "h")
      return loggen::Layout::h;
    if (args[i + 1] == "m")
      return loggen::Layout::m;
    if (args[i + 1] == "compact")
      return loggen::Layout::compact;
  }
  return loggen::Layout::plain;
}

// Like layoutOf, this expects the value as an argument of its own; without --eol it is CR LF, the
// generator's default.
std::string eolOf(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--eol")
      return args[i + 1] == "lf" ? "\n" : args[i + 1] == "cr" ? "\r" : "\r\n";
  }
  return "\r\n";
}

// Compares whole arguments, so it suits options without a value.
bool hasFlag(const std::vector<std::string>& args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// ---- the structure of whole logs -------------------------------------------------------------

class LoggenLayoutStructure : public ::testing::TestWithParam<std::vector<std::string>> {};

// Every manifest offset is a header line of the layout, every other line is no header for any
// tool, each message's end is the start of its last line's successor, and the first header is
// one that decides the layout.
TEST_P(LoggenLayoutStructure, ManifestMatchesTheHeadersOfTheLog) {
  const std::vector<std::string>& args = GetParam();
  const loggen::Layout layout = layoutOf(args);
  const std::string eol = eolOf(args);
  Generated out = generate(args);
  // The mark is not part of any line, so it is checked and removed first; otherwise it would stick
  // to the text of the last line.
  if (hasFlag(args, "--eof-mark")) {
    ASSERT_EQ(out.log.back(), '\x1a');
    out.log.pop_back();
  }
  const std::vector<IndexEntry> entries = parseIndex(out.index);
  const std::vector<Line> lines = splitLines(out.log, eol);
  ASSERT_FALSE(entries.empty());

  std::map<std::size_t, std::size_t> lineAt;  // offset -> line index
  for (std::size_t i = 0; i < lines.size(); ++i) lineAt[lines[i].offset] = i;

  std::set<std::size_t> headerOffsets;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const IndexEntry& entry = entries[e];
    // Asserted before the lookup, because operator[] on the map would add a missing offset with
    // line index 0 and hide the mistake.
    ASSERT_TRUE(lineAt.count(entry.header)) << "entry " << e << " is not at a line start";
    const std::size_t li = lineAt[entry.header];
    const std::string& header = lines[li].text;
    EXPECT_TRUE(isHeaderOf(header, layout)) << "entry " << e << ": " << header;
    EXPECT_EQ(numberAt(header, 0), entry.number) << header;
    headerOffsets.insert(entry.header);
    if (layout == loggen::Layout::plain) {
      // A plain header must have a date line after it, and the next check reads that line.
      ASSERT_LT(li + 1, lines.size());
      EXPECT_TRUE(listDateLine(lines[li + 1].text)) << lines[li + 1].text;
    }
    // The end is past the message's last line and no later than the next header.
    EXPECT_GT(entry.end, entry.header);
    if (e + 1 < entries.size()) {
      // The two may differ, as marker lines can stand between messages.
      EXPECT_LE(entry.end, entries[e + 1].header);
    }
    // The last line may lack its line end, in which case the message stops after the line's text
    // and not at the start of another line.
    const bool atLineStart = lineAt.count(entry.end) != 0;
    const bool atLastLineEnd =
        !lines.empty() && entry.end == lines.back().offset + lines.back().text.size();
    EXPECT_TRUE(atLineStart || entry.end == out.log.size() || atLastLineEnd) << "entry " << e;
    if (layout == loggen::Layout::plain && !hasFlag(args, "--no-terminators")) {
      // Finds the message's last line from its end offset, with or without a line end after the
      // text. In the plain layout that line must be the terminator, a space and a backspace.
      const auto last = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
        return line.next == entry.end || line.offset + line.text.size() == entry.end;
      });
      ASSERT_NE(last, lines.end());
      EXPECT_EQ(last->text, " \x08");
    }
  }

  // Covers everything the manifest does not list: body text, date lines, terminators, banner,
  // markers and the closing prompt.
  for (const Line& line : lines) {
    if (headerOffsets.count(line.offset))
      continue;
    EXPECT_FALSE(looksLikeHeader(line.text, layout))
        << "offset " << line.offset << ": " << line.text;
  }

  // The layout is decided by the first header, so that one line also has to pass the stricter
  // test.
  const std::size_t first = lineAt[entries.front().header];
  EXPECT_EQ(keeperFirstHeader(lines[first].text), layoutCode(layout)) << lines[first].text;
}

// The numbers are chosen to cross borders. Starting at 990, 40 messages go from three-digit to
// five-digit headers; 30 from 980 in form 3 wrap after 999, and in descending order the log starts
// at 10. The h run of 1100, the m run of 150 and the compact run from 99990 wrap too.
INSTANTIATE_TEST_SUITE_P(
    LoggenLayouts, LoggenLayoutStructure,
    ::testing::Values(
        std::vector<std::string>{"--count", "40"},
        std::vector<std::string>{"--count", "40", "--first", "990", "--reply-every", "3",
                                 "--dup-every", "4", "--markers", "--banner", "--plain-form2-every",
                                 "2", "--passage-every", "3", "--long-line-every", "5"},
        std::vector<std::string>{"--count", "30", "--plain-form", "5", "--order", "shuffle",
                                 "--gap-every", "4", "--eol", "lf", "--no-final-eol"},
        std::vector<std::string>{"--count", "30", "--plain-form", "3", "--first", "980", "--order",
                                 "desc", "--eol", "cr", "--block-number", "7"},
        std::vector<std::string>{"--layout", "h", "--count", "40", "--reply-every", "2",
                                 "--dup-every", "5", "--markers", "--banner", "--closing-prompt",
                                 "--eof-mark"},
        std::vector<std::string>{"--layout", "h", "--count", "1100", "--order", "shuffle",
                                 "--body-lines", "1"},
        std::vector<std::string>{"--layout", "m", "--count", "150", "--no-year-every", "3",
                                 "--reply-every", "4", "--markers", "--banner", "--mark-every", "5",
                                 "--dup-every", "7"},
        std::vector<std::string>{"--layout", "m", "--count", "20", "--body-lines", "0", "--order",
                                 "desc"},
        std::vector<std::string>{"--layout", "compact", "--count", "40", "--no-year-every", "2",
                                 "--reply-every", "3", "--markers", "--banner", "--long-line-every",
                                 "4", "--eof-mark", "--no-final-eol"},
        std::vector<std::string>{"--layout", "compact", "--count", "25", "--first", "99990",
                                 "--gap-every", "2"}));

// ---- exact line shapes ----------------------------------------------------------------------

std::string firstLine(const std::vector<std::string>& args) {
  // Looks for CR LF, so the arguments must not change --eol. The manifest is not needed here.
  const Generated out = generate(args);
  return out.log.substr(0, out.log.find("\r\n"));
}

// Shapes with the sender and title cut away (they depend on the seed); every byte up to the
// sender and the spacing after it is fixed.
TEST(LoggenLineShapes, HeadersHaveTheirFixedColumns) {
  // One message without body. With an oldest age of 0 days its date is the fixed 2024-03-01 from
  // generate.
  const std::vector<std::string> one = {"--count", "1", "--body-lines", "0", "--oldest-days", "0"};
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.end(), one.begin(), one.end());
    return extra;
  };

  const std::string h = firstLine(with({"--layout", "h", "--first", "7"}));
  // The time depends on the seed, so it is copied from the line itself; the comparison then covers
  // the bytes around it.
  EXPECT_EQ(h.substr(0, 23), "007  [24/03/01 " + h.substr(15, 5) + "]  ");
  EXPECT_EQ(identifierAt(h, 23), 1);
  EXPECT_EQ(h.substr(31, 6), "      ");

  const std::string compact = firstLine(with({"--layout", "compact"}));
  // No --first is given, so this also checks the compact default of 100, right-aligned in five
  // columns.
  EXPECT_EQ(compact.substr(0, 6), "  100 ");
  EXPECT_EQ(identifierAt(compact, 6), 1);
  EXPECT_EQ(compact.substr(14, 11), "  24/03/01 ");
  // The date fills columns 16 to 23, which puts the hour at 25, the colon at 27 and the space
  // after the minutes at 30.
  EXPECT_EQ(compact[27], ':');
  EXPECT_EQ(compact[30], ' ');

  const std::string m = firstLine(with({"--layout", "m", "--first", "5"}));
  // The number is right-aligned in two columns, and column 3 is blank because no mark was asked
  // for.
  EXPECT_EQ(m.substr(0, 4), " 5  ");
  EXPECT_EQ(m.substr(20, 2), "  ");
  EXPECT_EQ(classifyM(m), 1);

  const std::string plain3 = firstLine(with({"--first", "42"}));
  EXPECT_EQ(plain3.substr(0, 10), "042/001   ");
  EXPECT_EQ(identifierAt(plain3, 10), 1);
  EXPECT_EQ(plain3.substr(18, 2), "  ");
  // Between the two gaps lie 16 bytes, columns 20 to 35, whose content depends on the seed.
  EXPECT_EQ(plain3.substr(36, 2), "  ");

  const std::string plain5 = firstLine(with({"--first", "1234"}));
  // No form is forced: 1234 is above 999, so the number itself selects the five-digit header.
  EXPECT_EQ(plain5.substr(0, 12), "01234/00001 ");
  EXPECT_EQ(identifierAt(plain5, 12), 1);
  EXPECT_EQ(plain5.substr(20, 2), "  ");

  const std::string second = firstLine(with({"--first", "42", "--plain-form2-every", "1"}));
  // The second form has " * " where the first has three spaces, so the sender stays at column 10.
  EXPECT_EQ(second.substr(0, 10), "042/001 * ");
  EXPECT_EQ(identifierAt(second, 10), 1);
  EXPECT_EQ(second[34], ' ');
}

TEST(LoggenLineShapes, PlainDateLineAndTerminator) {
  const Generated out =
      generate({"--count", "2", "--body-lines", "0", "--reply-every", "2", "--oldest-days", "1",
                "--newest-days", "1", "--block-number", "3"});
  const std::vector<Line> lines = splitLines(out.log, "\r\n");
  // Two messages of three lines each: header, date line and terminator, as there is no body.
  ASSERT_EQ(lines.size(), 6u);
  // Both ages are 1 day, and the day before 2024-03-01 is the leap day. Block number 3 is written
  // with two digits.
  EXPECT_EQ(lines[1].text.substr(0, 16), " 03    24/02/29 ");
  EXPECT_EQ(lines[1].text.size(), 21u);  // no reply: ends after the time
  EXPECT_EQ(lines[2].text, " \x08");
  EXPECT_EQ(lines[4].text.substr(0, 16), " 03    24/02/29 ");
  // A reply adds two spaces and a five-digit number after the time, even though the header itself
  // has three digits.
  EXPECT_EQ(lines[4].text.substr(21), "  00001");  // second message answers the first
  EXPECT_EQ(lines[5].text, " \x08");
  // The log ends with the terminator's own line end and nothing after it.
  EXPECT_EQ(out.log.substr(out.log.size() - 4), " \x08\r\n");
}

TEST(LoggenLineShapes, MFormsWithoutYear) {
  const Generated out = generate({"--layout", "m", "--count", "4", "--body-lines", "0",
                                  "--no-year-every", "2", "--oldest-days", "0"});
  const std::vector<Line> lines = splitLines(out.log, "\r\n");
  // Without body lines each message of this layout is a single line, so line indexes are message
  // indexes.
  ASSERT_EQ(lines.size(), 4u);
  // Messages 2 and 4: the shortest undated form, then the MM/DD form at column 32.
  EXPECT_EQ(classifyM(lines[1].text), 2);
  EXPECT_EQ(at(lines[1].text, 25), '>');
  // A line shorter than kM2 has no room for the dated form.
  EXPECT_LT(lines[1].text.size(), kM2.size());
  EXPECT_TRUE(matchTemplate(lines[3].text, kM4));
  EXPECT_EQ(lines[3].text.substr(32, 6), "03/01 ");
  // The line ends with the time: 43 bytes, nothing after the minutes.
  EXPECT_EQ(lines[3].text.size(), kM4.size());
}

TEST(LoggenLineShapes, MSubjectKeepsDoubleByteCharactersWhole) {
  // Every title is cut to 16 bytes; walk the subject by characters and land on column 20.
  const Generated out = generate({"--layout", "m", "--count", "99", "--body-lines", "0"});
  for (const Line& line : splitLines(out.log, "\r\n")) {
    // The subject starts at column 4 and takes 16 bytes, so a walk by whole characters has to stop
    // at exactly 20.
    std::size_t i = 4;
    while (i < 20) {
      const unsigned char c = static_cast<unsigned char>(line.text[i]);
      // These are the lead byte ranges of Shift_JIS, whose characters take two bytes. If a
      // character were cut at the border, a lead byte at column 19 would carry i to 21.
      i += (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc) ? 2 : 1;
    }
    EXPECT_EQ(i, 20u) << line.text;
  }
}

// ---- numbering ------------------------------------------------------------------------------

std::vector<unsigned> numbersOf(const std::vector<std::string>& args) {
  // Collects the numbers in log order. With --dup-every the second captures are included, so a
  // number can occur twice.
  std::vector<unsigned> numbers;
  for (const IndexEntry& entry : parseIndex(generate(args).index)) numbers.push_back(entry.number);
  return numbers;
}

TEST(LoggenNumbering, OrdersGapsAndWrapping) {
  EXPECT_EQ(numbersOf({"--count", "5", "--first", "8"}), (std::vector<unsigned>{8, 9, 10, 11, 12}));
  EXPECT_EQ(numbersOf({"--count", "4", "--order", "desc"}), (std::vector<unsigned>{4, 3, 2, 1}));
  // One number is skipped after every three messages: slot 3 becomes 1 + 3 + 1 = 5 and slot 6
  // becomes 1 + 6 + 2 = 9.
  EXPECT_EQ(numbersOf({"--count", "7", "--gap-every", "3"}),
            (std::vector<unsigned>{1, 2, 3, 5, 6, 7, 9}));
  // The raw numbers 100 and 101 wrap to 1 and 2, since the largest number of this layout is 99.
  EXPECT_EQ(numbersOf({"--layout", "m", "--count", "4", "--first", "98"}),
            (std::vector<unsigned>{98, 99, 1, 2}));
  EXPECT_EQ(numbersOf({"--layout", "h", "--count", "3", "--first", "998"}),
            (std::vector<unsigned>{998, 999, 1}));
  // The form has to be forced here; by default the plain layout would go on to 1000.
  EXPECT_EQ(numbersOf({"--plain-form", "3", "--count", "2", "--first", "999"}),
            (std::vector<unsigned>{999, 1}));
  EXPECT_EQ(numbersOf({"--layout", "compact", "--count", "2", "--first", "99999"}),
            (std::vector<unsigned>{99999, 1}));
}

TEST(LoggenNumbering, ShuffleIsAPermutationThatDependsOnTheSeed) {
  // A size of 300 is not a power of four, so permuteIndex works over 1024 values and has to walk
  // past results outside the range.
  const std::vector<unsigned> a = numbersOf({"--count", "300", "--order", "shuffle"});
  const std::vector<unsigned> b =
      numbersOf({"--count", "300", "--order", "shuffle", "--seed", "2"});
  std::vector<unsigned> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  // Sorted, the numbers must be 1 to 300 without a hole or repeat, which is what makes the shuffle
  // a permutation.
  for (unsigned i = 0; i < 300; ++i) ASSERT_EQ(sorted[i], i + 1);
  EXPECT_NE(a, sorted);
  // The same numbers in another order, as the seed is the only difference between the two runs.
  EXPECT_NE(a, b);
}

TEST(LoggenNumbering, SecondCapturesRepeatTheMessageLaterWithAMarkedBody) {
  const Generated out = generate({"--layout", "h", "--count", "10", "--dup-every", "4"});
  const std::vector<IndexEntry> entries = parseIndex(out.index);
  std::vector<unsigned> numbers;
  for (const IndexEntry& entry : entries) numbers.push_back(entry.number);
  // Copies of 4 and 8 come three messages after them.
  EXPECT_EQ(numbers, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 4, 8, 9, 10, 8}));
  // Entry 3 is message 4 as first captured, entry 7 its copy.
  const std::string first = out.log.substr(entries[3].header, entries[3].end - entries[3].header);
  const std::string copy = out.log.substr(entries[7].header, entries[7].end - entries[7].header);
  const std::string mark = "\x81\x69\x8d\xc4\x91\x97\x81\x6a";  // （再送）
  ASSERT_EQ(copy.size(), first.size() + mark.size());
  // The mark is inserted before the last CR LF, hence the 2 bytes left out; up to there both
  // captures are identical, date included.
  EXPECT_EQ(copy.substr(0, first.size() - 2), first.substr(0, first.size() - 2));
  EXPECT_EQ(copy.substr(first.size() - 2, mark.size()), mark);
}

// ---- dates ----------------------------------------------------------------------------------

std::vector<std::string> hDates(const std::vector<std::string>& args) {
  // Without body lines each line of the h log is a header, so every line can be cut at the date
  // columns.
  std::vector<std::string> args2 = {"--layout", "h", "--body-lines", "0"};
  args2.insert(args2.end(), args.begin(), args.end());
  std::vector<std::string> dates;
  for (const Line& line : splitLines(generate(args2).log, "\r\n")) {
    dates.push_back(line.text.substr(6, 14));  // YY/MM/DD HH:MM
  }
  return dates;
}

TEST(LoggenDates, InterpolatedOverTheRealCalendar) {
  // With 61 messages over 60 days there is one message per day, so an index into dates is also a
  // number of days since 2024-01-01.
  const std::vector<std::string> dates = hDates({"--count", "61"});
  ASSERT_EQ(dates.size(), 61u);
  EXPECT_EQ(dates.front().substr(0, 8), "24/01/01");  // 60 days before 2024-03-01
  EXPECT_EQ(dates[59].substr(0, 8), "24/02/29");      // leap day
  EXPECT_EQ(dates.back().substr(0, 8), "24/03/01");
  // The strings run from year to minute at fixed width, so text order is time order as long as the
  // century does not change.
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));

  const std::vector<std::string> sameDay = hDates({"--count", "5", "--oldest-days", "0"});
  for (const std::string& date : sameDay) EXPECT_EQ(date.substr(0, 8), "24/03/01");
  // On a single day the order has to come from the times of day.
  EXPECT_TRUE(std::is_sorted(sameDay.begin(), sameDay.end()));

  const std::vector<std::string> newestFirst = hDates({"--count", "61", "--dates-desc"});
  EXPECT_EQ(newestFirst.front().substr(0, 8), "24/03/01");
  EXPECT_EQ(newestFirst.back().substr(0, 8), "24/01/01");
  // Sorted when read backwards means newest first.
  EXPECT_TRUE(std::is_sorted(newestFirst.rbegin(), newestFirst.rend()));

  // This --today follows the one that generate puts in front and replaces it. 366 days before
  // 2001-01-01 is 2000-01-01 only if 2000 has a leap day.
  const std::vector<std::string> century =
      hDates({"--count", "2", "--today", "2001-01-01", "--oldest-days", "366"});
  EXPECT_EQ(century.front().substr(0, 8), "00/01/01");  // 2000 was a leap year
}

TEST(LoggenCalendar, DayNumbersRoundTrip) {
  // Covers roughly 2190 years on either side of day 0, in steps that land on changing days of the
  // month and year.
  for (std::int64_t day = -800000; day <= 800000; day += 997) {
    const loggen::CivilDate date = loggen::civilFromDays(day);
    EXPECT_EQ(loggen::daysFromCivil(date), day);
  }
  loggen::CivilDate date;
  EXPECT_TRUE(loggen::parseIsoDate("2000-02-29", date));
  // 1900 can be divided by 100 but not by 400, so it has no 29 February, unlike 2000 in the line
  // above.
  EXPECT_FALSE(loggen::parseIsoDate("1900-02-29", date));
  EXPECT_FALSE(loggen::parseIsoDate("2024-13-01", date));
  // The month needs both digits.
  EXPECT_FALSE(loggen::parseIsoDate("2024-1-01", date));
}

// ---- threads --------------------------------------------------------------------------------

TEST(LoggenThreads, PlainRepliesNameEarlierMessagesAndNestDeeply) {
  const Generated out = generate({"--count", "60", "--reply-every", "2", "--body-lines", "1"});
  const std::vector<Line> lines = splitLines(out.log, "\r\n");
  // Maps the number of a reply to the number it answers.
  std::map<unsigned long, unsigned long> parent;
  std::set<unsigned long> seen;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // All 60 numbers are below 1000, so each header is of the three-digit form, and the line after
    // it is the date line.
    if (!listThreeDigit(lines[i].text))
      continue;
    const unsigned long number = numberAt(lines[i].text, 0);
    const std::string& date = lines[i + 1].text;
    // The date line ends at 21 bytes unless a reply number follows the time.
    const bool reply = date.size() > 21;
    EXPECT_EQ(reply, number % 2 == 0 && number > 0) << number;
    if (reply) {
      // 21 bytes, two spaces and five digits.
      ASSERT_EQ(date.size(), 28u);
      EXPECT_EQ(date.substr(21, 2), "  ");
      const unsigned long target = numberAt(date, 23);
      EXPECT_TRUE(seen.count(target)) << number << " answers " << target;
      parent[number] = target;
    }
    // Added after the check, so a message that answers itself would be caught.
    seen.insert(number);
  }
  std::size_t deepest = 0;
  for (const auto& [number, target] : parent) {
    std::size_t depth = 1;
    // Follows the answers upward until a message that is not a reply. The walk ends because each
    // answered message stands earlier in the log. A reply to a plain message has depth 1.
    for (unsigned long up = target; parent.count(up); up = parent[up]) ++depth;
    deepest = std::max(deepest, depth);
  }
  // At least one chain must have a reply to a reply to a reply, so not all replies go to top-level
  // messages.
  EXPECT_GE(deepest, 3u);
}

TEST(LoggenThreads, HReferencesAreFoundOnlyInReplies) {
  const Generated out = generate({"--layout", "h", "--count", "40", "--reply-every", "3"});
  const std::vector<Line> lines = splitLines(out.log, "\r\n");
  int inTitle = 0;
  int inBody = 0;
  // The two lines after a header may hold the reference, so the loop stops while both still exist.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (!listHHeader(lines[i].text))
      continue;
    const unsigned long number = numberAt(lines[i].text, 0);
    const unsigned long ref = hReference(lines[i].text, lines[i + 1].text, lines[i + 2].text);
    // Numbers start at 1 without gaps, so every third message is one whose number divides by 3.
    // The others must not contain anything that reads as a reference by chance.
    if (number % 3 != 0) {
      EXPECT_EQ(ref, 0u) << lines[i].text;
      continue;
    }
    EXPECT_NE(ref, 0u) << lines[i].text;
    // A reply names a message with a smaller number, which in this ascending log is an earlier
    // one.
    EXPECT_LT(ref, number);
    if (lines[i].text.substr(37, 3) == "Re:")
      ++inTitle;
    if (lines[i + 1].text[0] == '#')
      ++inBody;
  }
  // Both ways of writing the reference have to occur, otherwise one branch of the search would go
  // untested.
  EXPECT_GT(inTitle, 0);
  EXPECT_GT(inBody, 0);
}

// ---- passages and long lines ----------------------------------------------------------------

TEST(LoggenBody, PassagesOpenAndCloseInsideTheirMessage) {
  const Generated out = generate({"--count", "12", "--passage-every", "2"});
  const std::vector<IndexEntry> entries = parseIndex(out.index);
  int oneLine = 0;
  int overLines = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    // Cut out by the manifest offsets, so a passage that ran into the next message would be
    // missing its end here.
    const std::string message =
        out.log.substr(entries[e].header, entries[e].end - entries[e].header);
    const std::size_t start = message.find("\x1b&6A");
    const std::size_t end = message.find("\x1b&6@");
    // Entries count from 0, so every second message has an odd index and the even ones must be
    // free of passages.
    if (e % 2 == 0) {
      EXPECT_EQ(start, std::string::npos);
      EXPECT_EQ(end, std::string::npos);
      continue;
    }
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(start, end);
    // There is one passage per message, not several.
    EXPECT_EQ(message.find("\x1b&6A", start + 1), std::string::npos);
    // A line end between the opening and closing sequence tells the two kinds of passage apart.
    const bool spansLines = message.substr(start, end - start).find("\r\n") != std::string::npos;
    ++(spansLines ? overLines : oneLine);
  }
  // Six of the twelve messages have a passage, half of them within a line and half across lines.
  EXPECT_EQ(oneLine, 3);
  EXPECT_EQ(overLines, 3);
}

TEST(LoggenBody, LongLinesHaveTheirExactLengthAndWholeCharacters) {
  // Odd and even lengths both occur: an odd one cannot be filled with two-byte characters alone.
  for (const char* length : {"400", "1299", "2049", "2050"}) {
    const Generated out = generate(
        {"--layout", "h", "--count", "3", "--long-line-every", "1", "--long-line-bytes", length});
    const std::vector<Line> lines = splitLines(out.log, "\r\n");
    int longLines = 0;
    for (const Line& line : lines) {
      // The limit separates the long lines from ordinary ones; the shortest length tried is 400.
      if (line.text.size() < 300)
        continue;
      ++longLines;
      EXPECT_EQ(line.text.size(), std::stoul(length));
      std::size_t i = 0;
      while (i < line.text.size()) {
        const unsigned char c = static_cast<unsigned char>(line.text[i]);
        i += (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc) ? 2 : 1;
      }
      // Ending past the size would mean that the line stops in the middle of a two-byte character.
      EXPECT_EQ(i, line.text.size());
    }
    // One long line in each of the three messages.
    EXPECT_EQ(longLines, 3);
  }
}

// ---- line ends and endings ------------------------------------------------------------------

TEST(LoggenEndings, FinalLineEndEofMarkAndClosingPrompt) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;        // last bytes of the log
    std::size_t endFromEnd;  // bytes between the last message's end and the end of the log
  };
  // The distance counts what follows the last message: 1 for the end-of-file mark, 3 for "HP>", 4
  // for both, 5 for "MAIL>". Line ends belong to the message, so they add nothing.
  const std::vector<Case> cases = {
      {{"--eol", "lf"}, " \x08\n", 0},
      {{"--eol", "cr"}, " \x08\r", 0},
      {{"--no-final-eol"}, "\r\n \x08", 0},
      {{"--no-final-eol", "--eof-mark"}, "\r\n \x08\x1a", 1},
      {{"--eof-mark"}, " \x08\r\n\x1a", 1},
      {{"--layout", "h", "--closing-prompt"}, "\r\nHP>", 3},
      {{"--layout", "h", "--closing-prompt", "--eof-mark", "--no-final-eol"}, "\r\nHP>\x1a", 4},
      {{"--layout", "m", "--closing-prompt"}, "\r\nMAIL>", 5},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--count", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Generated out = generate(args);
    ASSERT_GE(out.log.size(), c.tail.size());
    // The tail is compared first, and the manifest then has to agree with it about where the last
    // message ends.
    EXPECT_EQ(out.log.substr(out.log.size() - c.tail.size()), c.tail) << c.args[0];
    const std::vector<IndexEntry> entries = parseIndex(out.index);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.back().end + c.endFromEnd, out.log.size()) << c.args[0];
    if (std::find(c.args.begin(), c.args.end(), "--eol") == c.args.end()) {
      // Without --eol every line end is CR LF: no lone CR or LF anywhere.
      for (std::size_t i = 0; i < out.log.size(); ++i) {
        if (out.log[i] == '\r') {
          // For a CR in the last position at() yields '\0', so a line end cut in half fails too.
          EXPECT_EQ(at(out.log, i + 1), '\n');
        }
        if (out.log[i] == '\n') {
          EXPECT_EQ(out.log[i - 1], '\r');
        }
      }
    }
  }
}

TEST(LoggenEndings, MarkersComeBetweenMessagesInTurn) {
  const Generated out = generate({"--layout", "h", "--count", "12", "--markers"});
  const std::vector<IndexEntry> entries = parseIndex(out.index);
  // Kept as raw bytes, so the comparison does not depend on the encoding of the source file.
  const std::string notice =
      "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd"
      "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
  // Whatever lies between one message's end and the next header is marker lines only.
  std::vector<std::string> between;
  for (std::size_t e = 0; e + 1 < entries.size(); ++e) {
    const std::string gap = out.log.substr(entries[e].end, entries[e + 1].header - entries[e].end);
    // An empty gap adds nothing, so the list holds the marker lines of the whole log in their
    // order.
    for (const Line& line : splitLines(gap, "\r\n")) between.push_back(line.text);
  }
  // Twelve messages are enough to see each of the four marker lines once.
  EXPECT_EQ(between, (std::vector<std::string>{"HP>READ NEW", "HP>", notice, "READ NEW"}));
  // No marker follows the last message.
  EXPECT_EQ(entries.back().end, out.log.size());
}

// ---- size-driven logs -----------------------------------------------------------------------

TEST(LoggenTargetSize, StopsOnceTheLogReachesItsSize) {
  const Generated out = generate(
      {"--target-mb", "0.05", "--reply-every", "3", "--dup-every", "5", "--order", "shuffle"});
  // 0.05 MiB is 52428 bytes, rounded down here just as parseMegabytes does it: 5 * 1048576 / 100.
  const std::size_t target = 1048576 / 20;
  EXPECT_GE(out.log.size(), target);
  // Allows for the message that crosses the target and the copies still due after it.
  EXPECT_LT(out.log.size(), target + 4096);
  const std::vector<IndexEntry> entries = parseIndex(out.index);
  ASSERT_GT(entries.size(), 50u);
  EXPECT_EQ(entries.back().end, out.log.size());
  // Before the last message (and its pending copies) the log was still short of the target.
  std::size_t lastOriginal = entries.size() - 1;
  std::set<unsigned> seen;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    // The first occurrence of a number is the original, any later one its copy. This works because
    // the log is far too short for numbers to wrap or for the shuffle to leave its first window.
    if (!seen.insert(entries[e].number).second)
      continue;
    lastOriginal = e;
  }
  // The last original was begun while the log was below the target, so no message was added after
  // it was reached.
  EXPECT_LT(entries[lastOriginal].header, target);
}

// ---- determinism and the command line -------------------------------------------------------

TEST(LoggenDeterminism, SameArgumentsSameBytes) {
  // Mixes options that draw on different decisions: order, replies, copies, markers and banner.
  const std::vector<std::string> args = {"--layout",      "h",        "--count",     "50",
                                         "--reply-every", "2",        "--dup-every", "3",
                                         "--markers",     "--banner", "--order",     "shuffle"};
  const Generated a = generate(args);
  const Generated b = generate(args);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.index, b.index);
  std::vector<std::string> other = args;
  // A single changed option, to show that the seed does reach the output.
  other.insert(other.end(), {"--seed", "7"});
  EXPECT_NE(generate(other).log, a.log);
}

// The program writes what the library generates, to a file, a manifest or standard output,
// and a log it cannot write is a failure.
TEST(LoggenProgram, WritesTheSameBytesAsTheLibraryAndFailsClearly) {
  const testsupport::TempDir dir;
  // Without --today, because generate adds it itself; for the program the same date is passed
  // explicitly.
  const std::vector<std::string> args = {"--layout",      "m", "--count", "30",
                                         "--reply-every", "2", "--banner"};
  std::vector<std::string> withFiles = {"--today",         "2024-03-01", "--out",
                                        dir.file("a.log"), "--index",    dir.file("a.idx")};
  withFiles.insert(withFiles.end(), args.begin(), args.end());
  const std::string program = testsupport::programPath("loggen");
  const testsupport::RunResult toFiles = testsupport::runProgram(program, withFiles);
  ASSERT_EQ(toFiles.status, 0) << toFiles.err;
  // With --out the log must not appear on standard output as well.
  EXPECT_TRUE(toFiles.out.empty());
  const Generated expected = generate(args);
  EXPECT_EQ(testsupport::readFile(dir.file("a.log")), expected.log);
  EXPECT_EQ(testsupport::readFile(dir.file("a.idx")), expected.index);

  std::vector<std::string> toStdout = {"--today", "2024-03-01"};
  toStdout.insert(toStdout.end(), args.begin(), args.end());
  // Without --out the same bytes go to standard output, unchanged by any newline conversion.
  EXPECT_EQ(testsupport::runProgram(program, toStdout).out, expected.log);

  // The directory does not exist, so the file cannot be created. Status 1 stands for failed
  // output, 2 for a bad command line.
  const testsupport::RunResult noDir =
      testsupport::runProgram(program, {"--out", dir.file("missing/x.log")});
  EXPECT_EQ(noDir.status, 1);
  EXPECT_NE(noDir.err.find("cannot create"), std::string::npos);
  // On Linux this device accepts an open but fails writes for lack of space. Where it does not
  // exist, the check is left out.
  if (testsupport::fileExists("/dev/full")) {
    const testsupport::RunResult full = testsupport::runProgram(program, {"--out", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write"), std::string::npos);
  }
  const testsupport::RunResult usage = testsupport::runProgram(program, {"--count", "x"});
  EXPECT_EQ(usage.status, 2);
  // After a usage error nothing may reach standard output, where a reader would take it for a log.
  EXPECT_TRUE(usage.out.empty());
  const testsupport::RunResult help = testsupport::runProgram(program, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--target-mb"), std::string::npos);
}

TEST(LoggenCommandLine, RejectsWhatItCannotHonour) {
  // One entry per reason to refuse: unknown words, missing or malformed values, values outside
  // their range, a value for a flag, options of another layout, and combinations that exclude each
  // other.
  const std::vector<std::vector<std::string>> bad = {
      {"--layout", "x"},
      {"--count"},
      {"--count", "-1"},
      {"--count", "12x"},
      {"--first", "0"},
      {"--gap-every", "0"},
      {"--today", "2024-02-30"},
      {"--eol", "crcr"},
      {"--plain-form", "4"},
      {"--bogus"},
      {"stray"},
      {"--banner=yes"},
      {"--layout", "h", "--no-year-every", "2"},
      {"--layout", "h", "--passage-every", "2"},
      {"--layout", "compact", "--mark-every", "2"},
      {"--target-mb", "1", "--order", "desc"},
      {"--target-mb", "1", "--count", "5"},
      {"--target-mb", "0"},
      {"--target-mb", "1.5x"},
      {"--block-number", "100"},
      {"--oldest-days", "99999"},
  };
  for (const std::vector<std::string>& args : bad) {
    // Fresh settings for each case, so that one refusal cannot cause the next.
    loggen::GenOptions options;
    std::string message;
    EXPECT_EQ(parseArgs(args, options, message), loggen::ParseResult::error) << args[0];
    EXPECT_FALSE(message.empty());
  }
  // Shared by the calls below on purpose or not, it carries settings over; the record of given
  // options is new in each call, so the earlier --count does not clash with the later --target-mb.
  loggen::GenOptions options;
  std::string message;
  EXPECT_EQ(parseArgs({"--count=5", "--target-mb=2.5", "--today", "2024-01-01"}, options, message),
            loggen::ParseResult::error);  // --count and --target-mb exclude each other
  EXPECT_EQ(parseArgs({"--target-mb=2.5", "--today=2024-01-01"}, options, message),
            loggen::ParseResult::run);
  // 2.5 * 1048576, which also shows that the "=" form accepts a fraction.
  EXPECT_EQ(options.targetBytes, 2621440u);
  EXPECT_EQ(parseArgs({"--help"}, options, message), loggen::ParseResult::help);
}

}  // namespace
