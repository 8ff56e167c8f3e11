// Command line of loggen: long options, each with its value as the next argument or after "=".
// Every value is checked here, so the generator itself never meets a setting it cannot honour.
#include "options.h"

#include <cstring>
#include <string_view>

namespace loggen {

namespace {

constexpr std::uint64_t kMiB = 1048576;
// In MiB; as bytes this is 2^36, so the sums in parseMegabytes stay far inside 64 bits.
constexpr std::uint64_t kMaxTargetMiB = 65536;
constexpr std::uint64_t kMaxCount = 4000000000ULL;
constexpr std::uint32_t kMaxDays = 36600;

// Accepts decimal digits only, with no sign, space or separator, and leaves value untouched on
// failure. The limit must be at least 9, because limit - digit below is unsigned and would wrap
// for a smaller one.
bool parseUnsigned(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
  // Twenty digits are enough for UINT64_MAX, the largest limit in use; leading zeros count towards
  // them.
  if (text.empty() || text.size() > 20)
    return false;
  std::uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests the next step before taking it, so result can neither pass the limit nor overflow.
    // With limit 99 and text "100", result is 10 at the last digit and (99 - 0) / 10 is 9, so the
    // text is refused.
    if (result > (limit - digit) / 10)
      return false;
    result = result * 10 + digit;
  }
  value = result;
  return true;
}

// "M" or "M.F" megabytes (MiB) into bytes, without the locale-dependent strtod.
bool parseMegabytes(std::string_view text, std::uint64_t& bytes) {
  const std::size_t dot = text.find('.');
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  std::uint64_t scale = 1;
  // Without a dot, substr(0, npos) is the whole text. An empty whole part is refused, so ".5" has
  // to be written "0.5".
  if (!parseUnsigned(text.substr(0, dot), kMaxTargetMiB, whole))
    return false;
  if (dot != std::string_view::npos) {
    const std::string_view digits = text.substr(dot + 1);
    // Six digits at most keep fraction * kMiB small; a second dot fails here as a non-digit.
    if (digits.empty() || digits.size() > 6 || !parseUnsigned(digits, 999999, fraction)) {
      return false;
    }
    // The scale follows the number of digits, not the value, so that "0.05" is 5 / 100 and not 5 /
    // 10.
    for (std::size_t i = 0; i < digits.size(); ++i) scale *= 10;
  }
  // Multiplying before dividing keeps the fraction: "2.5" gives 2097152 + 5 * 1048576 / 10 =
  // 2621440. The division rounds down.
  bytes = whole * kMiB + fraction * kMiB / scale;
  // Zero is refused because targetBytes == 0 means that the log is driven by count. The upper
  // check catches a fraction on top of the largest whole part, such as "65536.5".
  return bytes > 0 && bytes <= kMaxTargetMiB * kMiB;
}

// Both bounds are inclusive. Since max is itself a 32-bit value, the cast after the check loses
// nothing.
bool parseCount32(std::string_view text, std::uint32_t min, std::uint32_t max,
                  std::uint32_t& value) {
  std::uint64_t parsed = 0;
  if (!parseUnsigned(text, max, parsed) || parsed < min)
    return false;
  value = static_cast<std::uint32_t>(parsed);
  return true;
}

// One accepted option: its name without the leading dashes, and whether a value must follow it.
struct OptionSpec {
  const char* name;
  bool takesValue;
};

// A name has to be listed here before parseOptions passes it on. An entry also needs its handler:
// one with a value that no handler knows is reported as a bad value, while a flag missing from
// applyFlag is accepted without effect.
constexpr OptionSpec kOptions[] = {
    {"help", false},
    {"layout", true},
    {"count", true},
    {"first", true},
    {"seed", true},
    {"order", true},
    {"gap-every", true},
    {"dup-every", true},
    {"plain-form", true},
    {"plain-form2-every", true},
    {"today", true},
    {"oldest-days", true},
    {"newest-days", true},
    {"dates-desc", false},
    {"no-year-every", true},
    {"reply-every", true},
    {"banner", false},
    {"markers", false},
    {"closing-prompt", false},
    {"mark-every", true},
    {"no-terminators", false},
    {"passage-every", true},
    {"block-number", true},
    {"body-lines", true},
    {"long-line-every", true},
    {"long-line-bytes", true},
    {"eol", true},
    {"eof-mark", false},
    {"no-final-eol", false},
    {"out", true},
    {"index", true},
    {"target-mb", true},
};

// Names must match in full and in case; abbreviations are not resolved. The result points into the
// constant table, or is null for an unknown name.
const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (name == option.name)
      return &option;
  }
  return nullptr;
}

// Records which options were given, for the decisions in finishOptions that the values cannot
// settle: a count of 10 may be the default or may come from --count 10.
struct SeenFlags {
  bool first = false;
  bool today = false;
  bool count = false;
};

// Handles the options whose value is one of a few fixed words. It is the last handler applyValue
// tries, so a name it does not know also ends as false.
bool applyChoice(std::string_view name, std::string_view value, GenOptions& options) {
  if (name == "layout") {
    if (value == "plain")
      options.layout = Layout::plain;
    else if (value == "h")
      options.layout = Layout::h;
    else if (value == "m")
      options.layout = Layout::m;
    else if (value == "compact")
      options.layout = Layout::compact;
    else
      return false;
    return true;
  }
  if (name == "order") {
    if (value == "asc")
      options.order = Order::asc;
    else if (value == "desc")
      options.order = Order::desc;
    else if (value == "shuffle")
      options.order = Order::shuffle;
    else
      return false;
    return true;
  }
  if (name == "eol") {
    if (value == "crlf")
      options.eol = Eol::crlf;
    else if (value == "lf")
      options.eol = Eol::lf;
    else if (value == "cr")
      options.eol = Eol::cr;
    else
      return false;
    return true;
  }
  if (name == "plain-form") {
    if (value == "3")
      options.plainForm = 3;
    else if (value == "5")
      options.plainForm = 5;
    else
      return false;
    return true;
  }
  // Reached for a name that none of the handlers knows, not for a wrong word.
  return false;
}

// The "every K" options: K >= 1.
std::uint32_t* everyField(std::string_view name, GenOptions& options) {
  // Returns the address of the field, so that applyValue can parse and range-check all of these
  // options in one place. Null means that the name belongs to another group.
  if (name == "gap-every")
    return &options.gapEvery;
  if (name == "dup-every")
    return &options.dupEvery;
  if (name == "plain-form2-every")
    return &options.plainForm2Every;
  if (name == "no-year-every")
    return &options.noYearEvery;
  if (name == "reply-every")
    return &options.replyEvery;
  if (name == "mark-every")
    return &options.markEvery;
  if (name == "passage-every")
    return &options.passageEvery;
  if (name == "long-line-every")
    return &options.longLineEvery;
  return nullptr;
}

// Tries the "every K" fields first, then the options with their own range, then the fixed words.
// False means that the value was refused; parseOptions then stops, so a setting already changed by
// then does not matter.
bool applyValue(std::string_view name, std::string_view value, GenOptions& options,
                SeenFlags& seen) {
  if (std::uint32_t* every = everyField(name, options)) {
    // K = 0 is refused because 0 in these fields means that the feature is off.
    return parseCount32(value, 1, 1000000000, *every);
  }
  if (name == "count") {
    // Set even if the value turns out bad, which is harmless because a bad value ends the parse.
    seen.count = true;
    return parseUnsigned(value, kMaxCount, options.count);
  }
  if (name == "first") {
    seen.first = true;
    // The lower bound of 1 matters for numbering: wrapNumber subtracts 1 from the raw number
    // before taking the remainder.
    return parseCount32(value, 1, 4000000000U, options.first);
  }
  // The seed may use the full 64-bit range.
  if (name == "seed")
    return parseUnsigned(value, UINT64_MAX, options.seed);
  if (name == "today") {
    seen.today = true;
    return parseIsoDate(value, options.today);
  }
  if (name == "oldest-days")
    return parseCount32(value, 0, kMaxDays, options.oldestDays);
  if (name == "newest-days")
    return parseCount32(value, 0, kMaxDays, options.newestDays);
  if (name == "block-number")
    return parseCount32(value, 0, 99, options.blockNumber);
  if (name == "body-lines")
    return parseCount32(value, 0, 10000, options.bodyLines);
  if (name == "long-line-bytes")
    return parseCount32(value, 1, 1000000, options.longLineBytes);
  if (name == "out") {
    // An empty name is refused here and for --index, because an empty path in GenOptions already
    // means standard output or no manifest.
    options.outPath = value;
    return !value.empty();
  }
  if (name == "index") {
    options.indexPath = value;
    return !value.empty();
  }
  if (name == "target-mb")
    return parseMegabytes(value, options.targetBytes);
  return applyChoice(name, value, options);
}

// Most flags switch a setting on; the two "no-" flags clear one that is on by default. Giving a
// flag twice changes nothing more.
void applyFlag(std::string_view name, GenOptions& options) {
  if (name == "dates-desc")
    options.datesDesc = true;
  if (name == "banner")
    options.banner = true;
  if (name == "markers")
    options.markers = true;
  if (name == "closing-prompt")
    options.closingPrompt = true;
  if (name == "no-terminators")
    options.terminators = false;
  if (name == "eof-mark")
    options.eofMark = true;
  if (name == "no-final-eol")
    options.finalEol = false;
}

// Options that only one layout can show are refused elsewhere rather than silently ignored.
bool checkLayoutOptions(const GenOptions& options, std::string& message) {
  // Looks for settings that differ from their defaults, not for options that were typed:
  // --block-number 1 passes with any layout. A changed default in GenOptions has to be changed in
  // this test as well.
  const bool plain = options.layout == Layout::plain;
  if (!plain && (options.plainForm != 0 || options.plainForm2Every != 0 ||
                 options.passageEvery != 0 || !options.terminators || options.blockNumber != 1)) {
    message =
        "--plain-form, --plain-form2-every, --passage-every, --no-terminators and "
        "--block-number apply to the plain layout only";
    return false;
  }
  if (options.noYearEvery != 0 && options.layout != Layout::compact &&
      options.layout != Layout::m) {
    message = "--no-year-every applies to the compact and m layouts only";
    return false;
  }
  if (options.markEvery != 0 && options.layout != Layout::m) {
    message = "--mark-every applies to the m layout only";
    return false;
  }
  return true;
}

// Runs after the last argument, so these checks and defaults do not depend on the order in which
// the options were given.
bool finishOptions(GenOptions& options, const SeenFlags& seen, std::string& message) {
  if (!checkLayoutOptions(options, message))
    return false;
  // Descending order computes count - 1 - position, which has no meaning while the total is open.
  if (options.targetBytes != 0 && options.order == Order::desc) {
    message = "--order desc needs a known --count; it cannot be used with --target-mb";
    return false;
  }
  // Asks the flag and not options.count, which holds 10 even when --count was not given.
  if (options.targetBytes != 0 && seen.count) {
    message = "--count and --target-mb exclude each other";
    return false;
  }
  // Cannot be set while --layout is parsed, since a --first may still follow it.
  if (!seen.first && options.layout == Layout::compact)
    options.first = 100;
  // The clock is read only when --today is missing, so a run with a fixed date does not depend on
  // the day it is made.
  if (!seen.today && !localToday(options.today)) {
    message = "cannot read the local date; give --today YYYY-MM-DD";
    return false;
  }
  return true;
}

}  // namespace

// Later options overwrite earlier ones of the same name. On error or help, options may be partly
// filled and should not be used for a run.
ParseResult parseOptions(int argc, char** argv, GenOptions& options, std::string& message) {
  SeenFlags seen;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, 2) != "--") {
      message = "unexpected argument '" + std::string(arg) + "' (see --help)";
      return ParseResult::error;
    }
    arg.remove_prefix(2);
    // Only the first "=" separates name and value, so a value may contain further ones. Without
    // "=", substr(0, npos) makes the whole argument the name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* known = findOption(name);
    if (known == nullptr) {
      message = "unknown option --" + std::string(name) + " (see --help)";
      return ParseResult::error;
    }
    // Returns at once: what follows --help is not looked at, but a mistake before it has already
    // been reported.
    if (name == "help")
      return ParseResult::help;
    if (!known->takesValue) {
      // Even an empty value, as in "--banner=", is refused for a flag.
      if (equals != std::string_view::npos) {
        message = "option --" + std::string(name) + " takes no value";
        return ParseResult::error;
      }
      applyFlag(name, options);
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken as it stands, even if it starts with "--": "--count --seed"
      // fails because "--seed" is no number.
      value = argv[++i];
    } else {
      message = "option --" + std::string(name) + " needs a value";
      return ParseResult::error;
    }
    if (!applyValue(name, value, options, seen)) {
      message = "bad value '" + std::string(value) + "' for --" + std::string(name);
      return ParseResult::error;
    }
  }
  return finishOptions(options, seen, message) ? ParseResult::run : ParseResult::error;
}

// The divisor for wrapNumber, so it must not be 0.
std::uint32_t layoutNumberLimit(const GenOptions& options) {
  switch (options.layout) {
    case Layout::plain:
      // Without a forced form the plain layout moves to five digits from 1000 on, so only
      // --plain-form 3 wraps after 999.
      return options.plainForm == 3 ? 999 : 99999;
    case Layout::h:
      return 999;
    case Layout::m:
      return 99;
    case Layout::compact:
      return 99999;
  }
  return 99999;
}

// The defaults and ranges in this text are typed by hand and have to follow GenOptions and the
// limits in applyValue.
const char* helpText() {
  return R"(usage: loggen [option...]
Writes a sample message log, the same bytes for the same arguments.

Layout and numbering:
  --layout plain|h|m|compact   log layout (default plain)
  --count N                    messages to write (default 10); copies from --dup-every come on top
  --first N                    first message number (default 1; compact: 100)
  --seed S                     seed of every choice (default 1)
  --order asc|desc|shuffle     order of the numbers in the log (default asc)
  --gap-every K                skip one number after every K messages
  --dup-every K                capture every K-th message again three messages later
  --plain-form 3|5             plain: force the three- or five-digit header
                               (default: three digits below 1000, five digits above)
  --plain-form2-every K        plain: every K-th three-digit header in its second form
Numbers wrap to 1 after the layout's largest: plain 99999 (999 with --plain-form 3),
compact 99999, h 999, m 99.

Dates:
  --today YYYY-MM-DD           the day counted back from (default: the local date)
  --oldest-days D              age of the first message in days (default 60)
  --newest-days D              age of the last message in days (default 0)
  --dates-desc                 newest message first
  --no-year-every K            compact: MM/DD header date; m: undated shortest header and
                               MM/DD header alternately, for every K-th message

Threads and host lines:
  --reply-every K              every K-th message replies to an earlier one
  --banner                     login banner and host prompts before the first header
  --markers                    host prompt and notice lines between messages
  --closing-prompt             end the log with the host prompt and no line end
  --mark-every K               m: a mark "*" in column 3 of every K-th header

Plain layout:
  --no-terminators             no terminator line (space, backspace) after each message
  --passage-every K            a marked passage ESC "&6A" ... ESC "&6@" in every K-th body
  --block-number N             block number of the date lines, 0-99 (default 1: "01")

Body and bytes:
  --body-lines N               body lines per message (default 3)
  --long-line-every K          one body line of --long-line-bytes in every K-th message
  --long-line-bytes N          length of that line (default 400)
  --eol crlf|lf|cr             line end (default crlf)
  --eof-mark                   append the end-of-file mark 0x1A
  --no-final-eol               leave the last line without line end

Output:
  --out FILE                   write the log to FILE (default standard output)
  --index FILE                 write a manifest: "number header_offset end_offset" per message
  --target-mb M                add messages until the log holds M MiB (M may have a fraction)
  --help                       this text
)";
}

}  // namespace loggen
