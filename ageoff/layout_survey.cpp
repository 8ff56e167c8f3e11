// The survey of a log's lines with the recognisers of every layout, and the verdict on the
// layout the command line gave.
#include "ageoff/layout_survey.h"

#include <algorithm>
#include <string_view>

#include "ageoff/message_copy.h"
#include "ageoff/templates.h"
#include "platform/ascii.h"

namespace ageoff {

namespace {

constexpr std::size_t kCompactNumberEnd = 5;  // the number ends by column 4
constexpr std::size_t kCompactIdentifierColumn = 6;
constexpr std::size_t kCompactDateSlashColumn = 18;
constexpr std::string_view kPlainDateLine = "PPPPPPPDC/DC/DC DC:CC";

// The full-width prompt "＞", which every layout's host sends, and the texts that make a line
// a prompt or notice of one layout.
constexpr std::string_view kFullWidthPrompt = "\x81\x84";
constexpr std::string_view kMailPrompt = "MAIL>";
constexpr std::string_view kReadNew = "READ NEW";
constexpr std::string_view kActionSave = "action:SAV";
// "◆番号01はバイナリーのため、表示出来ません◆" (message 01 is binary and cannot be shown).
constexpr std::string_view kBinaryNotice =
    "\x81\x9f\x94\xd4\x8d\x86\x30\x31\x82\xcd\x83\x6f\x83\x43\x83\x69\x83\x8a\x81\x5b\x82\xcc"
    "\x82\xbd\x82\xdf\x81\x41\x95\x5c\x8e\xa6\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
constexpr std::string_view kTerminatorText = " \x08";

// A message of another layout outnumbers the chosen one's by more than this factor: the log is
// of that layout, and the chosen layout's few matches are stray lines inside its messages.
constexpr std::int64_t kDominanceFactor = 2;

std::size_t indexOf(SurveyLayout layout) {
  return static_cast<std::size_t>(layout);
}

SurveyLayout surveyLayoutOf(Layout layout) {
  switch (layout) {
    case Layout::plain:
      return SurveyLayout::plain;
    case Layout::h:
      return SurveyLayout::h;
    case Layout::m:
      return SurveyLayout::m;
  }
  return SurveyLayout::plain;
}

bool isSpaceOrDigit(unsigned char byte) {
  return byte == ' ' || platform::isDigit(byte);
}

// The line without its line end and without an end-of-file mark.
std::span<const unsigned char> textOfLine(std::span<const unsigned char> line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == 0x1a))
    line = line.first(line.size() - 1);
  return line;
}

bool isBlank(std::span<const unsigned char> text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char byte) { return byte == ' ' || byte == '\t'; });
}

// A prompt (with or without the user's command) or a notice of the host in the layout.
bool isPromptOrNotice(std::span<const unsigned char> text, Layout layout) {
  if (startsWithText(text, kFullWidthPrompt))
    return true;
  switch (layout) {
    case Layout::plain:
      return equalsText(text, kTerminatorText);
    case Layout::h:
      return startsWithText(text, kPromptPrefix) || equalsText(text, kReadNew) ||
             equalsText(text, kNoMessageNotice.substr(0, kNoMessageNotice.size() - 2));
    case Layout::m:
      return startsWithText(text, kMailPrompt) || equalsText(text, kActionSave) ||
             equalsText(text, kBinaryNotice);
  }
  return false;
}

bool isText(std::span<const unsigned char> line, Layout layout) {
  std::span<const unsigned char> text = textOfLine(line);
  return !isBlank(text) && !isPromptOrNotice(text, layout);
}

// Whether the chosen layout's run writes the line nowhere: in the plain layout a line outside
// a message that is no start line, in the H and M layouts a line before the first header.
bool isDroppedLine(const LayoutSurvey& survey, bool startsWithDigit,
                   const std::array<bool, kSurveyLayouts>& found) {
  switch (survey.chosen) {
    case Layout::plain:
      return !survey.insideMessage && !startsWithDigit;
    case Layout::h:
      return !survey.insideMessage && !found[indexOf(SurveyLayout::h)];
    case Layout::m:
      return !survey.insideMessage && !found[indexOf(SurveyLayout::m)];
  }
  return false;
}

// The plain structure as the moving pass follows it: a start line opens a message, the next
// terminator line closes it.
void followPlainMessage(LayoutSurvey& survey, std::span<const unsigned char> line,
                        bool startsWithDigit) {
  if (!survey.plainInside) {
    survey.plainInside = startsWithDigit;
  } else if (isPlainEnd(line)) {
    ++survey.plainEnded;
    survey.plainInside = false;
  }
}

// Where the chosen layout's run stands after the line.
void followChosenLayout(LayoutSurvey& survey, const std::array<bool, kSurveyLayouts>& found) {
  switch (survey.chosen) {
    case Layout::plain:
      survey.insideMessage = survey.plainInside;
      break;
    case Layout::h:
      survey.insideMessage = survey.insideMessage || found[indexOf(SurveyLayout::h)];
      break;
    case Layout::m:
      survey.insideMessage = survey.insideMessage || found[indexOf(SurveyLayout::m)];
      break;
  }
}

std::int64_t chosenCount(const LayoutSurvey& survey) {
  return survey.chosen == Layout::plain ? survey.plainEnded
                                        : survey.starts[indexOf(surveyLayoutOf(survey.chosen))];
}

// Messages each layout finds, the chosen one left at 0.
std::array<std::int64_t, kSurveyLayouts> otherCounts(const LayoutSurvey& survey) {
  std::array<std::int64_t, kSurveyLayouts> counts = survey.starts;
  counts[indexOf(SurveyLayout::plain)] = std::max(survey.plainStartsWithDate, survey.plainEnded);
  counts[indexOf(surveyLayoutOf(survey.chosen))] = 0;
  return counts;
}

SurveyLayout largestOf(const std::array<std::int64_t, kSurveyLayouts>& counts) {
  auto largest = std::max_element(counts.begin(), counts.end());
  return static_cast<SurveyLayout>(largest - counts.begin());
}

std::string_view nameOf(SurveyLayout layout) {
  switch (layout) {
    case SurveyLayout::plain:
      return "plain";
    case SurveyLayout::h:
      return "H";
    case SurveyLayout::m:
      return "M";
    case SurveyLayout::compact:
      return "compact";
  }
  return "plain";
}

std::string_view lookAlikeHint(SurveyLayout layout) {
  switch (layout) {
    case SurveyLayout::plain:
      return "it looks like the plain layout: give neither H nor M";
    case SurveyLayout::h:
      return "it looks like the H layout: give H";
    case SurveyLayout::m:
      return "it looks like the M layout: give M";
    case SurveyLayout::compact:
      return "it looks like logfold's compact layout, which ageoff does not age: use logfold";
  }
  return "";
}

constexpr std::string_view kNoTerminatorsHint =
    "its messages end without terminator lines (space, backspace): insert them first "
    "(tabulo -ta)";
constexpr std::string_view kLooseTerminatorsHint =
    "its terminator lines do not end in CR LF: the plain layout ends a message with space, "
    "backspace, CR, LF";
constexpr std::string_view kMixedLayoutsHint = "it holds more than one layout: split it first";

std::string messagesText(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " message" : " messages");
}

std::string layoutText(SurveyLayout layout) {
  return "the " + std::string(nameOf(layout)) + " layout";
}

std::string noMessageText(const LayoutSurvey& survey, const std::string& logPath) {
  std::string text = "no message of " + layoutText(surveyLayoutOf(survey.chosen)) + " in " +
                     logPath + "; nothing moved";
  std::array<std::int64_t, kSurveyLayouts> others = otherCounts(survey);
  SurveyLayout likely = largestOf(others);
  std::int64_t likelyCount = others[indexOf(likely)];
  if (survey.chosen == Layout::plain && survey.looseTerminators > 0 &&
      survey.looseTerminators >= likelyCount)
    return text + "; " + std::string(kLooseTerminatorsHint);
  if (survey.chosen == Layout::plain && survey.plainStartsWithDate > 0 &&
      survey.plainStartsWithDate >= likelyCount)
    return text + "; " + std::string(kNoTerminatorsHint);
  if (likelyCount > 0)
    return text + "; " + std::string(lookAlikeHint(likely));
  return text;
}

std::string dominatedText(const LayoutSurvey& survey, const std::string& logPath) {
  std::array<std::int64_t, kSurveyLayouts> others = otherCounts(survey);
  SurveyLayout likely = largestOf(others);
  return logPath + " holds " + messagesText(chosenCount(survey)) + " of " +
         layoutText(surveyLayoutOf(survey.chosen)) + " but " +
         std::to_string(others[indexOf(likely)]) + " of " + layoutText(likely) +
         "; nothing moved; " + std::string(lookAlikeHint(likely));
}

std::string droppedText(const LayoutSurvey& survey, const std::string& logPath) {
  std::array<std::int64_t, kSurveyLayouts> dropped = survey.dropped;
  dropped[indexOf(surveyLayoutOf(survey.chosen))] = 0;
  SurveyLayout lost = largestOf(dropped);
  std::int64_t lostCount = dropped[indexOf(lost)];
  std::string hint = otherCounts(survey)[indexOf(lost)] > chosenCount(survey)
                         ? std::string(lookAlikeHint(lost))
                         : std::string(kMixedLayoutsHint);
  return logPath + ": " + messagesText(lostCount) + " of " + layoutText(lost) +
         (lostCount == 1 ? " lies" : " lie") + " outside the messages of " +
         layoutText(surveyLayoutOf(survey.chosen)) + " and would be lost; nothing moved; " + hint;
}

}  // namespace

bool isCompactHeader(std::span<const unsigned char> line) {
  if (line.size() <= kCompactDateSlashColumn || line[kCompactNumberEnd] != ' ' ||
      line[kCompactDateSlashColumn] != '/')
    return false;
  std::size_t column = 0;
  while (column < kCompactNumberEnd && line[column] == ' ') ++column;
  bool nonZero = false;
  if (column == kCompactNumberEnd)
    return false;
  for (; column < kCompactNumberEnd; ++column) {
    if (!platform::isDigit(line[column]))
      return false;
    nonZero = nonZero || line[column] != '0';
  }
  std::span<const unsigned char> identifier = line.subspan(kCompactIdentifierColumn, 9);
  return nonZero && platform::isCapital(identifier[0]) && platform::isCapital(identifier[1]) &&
         platform::isCapital(identifier[2]) &&
         std::all_of(identifier.begin() + 3, identifier.begin() + 8,
                     [](unsigned char byte) { return platform::isDigit(byte); }) &&
         !platform::isDigit(identifier[8]);
}

bool isPlainDateLine(std::span<const unsigned char> line) {
  // The template column by column: the separators first, which settle most lines; columns 0-6
  // accept any byte.
  return line.size() >= kPlainDateLine.size() && line[9] == '/' && line[12] == '/' &&
         line[18] == ':' && line[15] == ' ' && isSpaceOrDigit(line[7]) &&
         platform::isDigit(line[8]) && isSpaceOrDigit(line[10]) && platform::isDigit(line[11]) &&
         isSpaceOrDigit(line[13]) && platform::isDigit(line[14]) && isSpaceOrDigit(line[16]) &&
         platform::isDigit(line[17]) && platform::isDigit(line[19]) && platform::isDigit(line[20]);
}

void surveyLine(LayoutSurvey& survey, std::span<const unsigned char> line, bool lastPiece) {
  if (!survey.hasText && isText(line, survey.chosen))
    survey.hasText = true;
  // A last line without a line end stays where it is or goes with the message it ends; as the
  // counting pass, the survey does not count a message start there.
  if (lastPiece)
    return;
  bool startsWithDigit = isPlainStart(line);
  // Every header of every layout, and the terminator, begins with a digit or a space; most
  // body lines do not.
  bool mayStartMessage = startsWithDigit || (!line.empty() && line[0] == ' ');
  if (mayStartMessage && line.size() >= kTerminatorText.size() && line[1] == kTerminatorText[1] &&
      equalsText(textOfLine(line), kTerminatorText) && !isPlainEnd(line))
    ++survey.looseTerminators;
  std::array<bool, kSurveyLayouts> found{};
  if (mayStartMessage) {
    found[indexOf(SurveyLayout::h)] = isHHeader(line);
    found[indexOf(SurveyLayout::m)] = classifyMHeader(line) != MHeader::none;
    found[indexOf(SurveyLayout::compact)] = isCompactHeader(line);
  }
  bool dropped = isDroppedLine(survey, startsWithDigit, found);
  for (std::size_t layout = 0; layout < kSurveyLayouts; ++layout) {
    if (!found[layout])
      continue;
    ++survey.starts[layout];
    if (dropped)
      ++survey.dropped[layout];
  }
  // A plain message is lost when its start line is.
  if (survey.previousStartsWithDigit && isPlainDateLine(line)) {
    ++survey.plainStartsWithDate;
    if (survey.previousDropped)
      ++survey.dropped[indexOf(SurveyLayout::plain)];
  }
  followPlainMessage(survey, line, startsWithDigit);
  followChosenLayout(survey, found);
  survey.previousStartsWithDigit = startsWithDigit;
  survey.previousDropped = dropped;
}

// What surveyLine finds on an H header is settled by the H template itself: it begins with a
// digit (a start line of the plain layout), its column 1 is a digit where a loose terminator
// has a backspace, its column 5 is "[" where a compact header has a space, its column 9 is a
// digit where a plain date line has a "/", its column 25 is a capital where an M header has a
// digit or ">", and it is text.
static_assert(kHHeader[0] == 'C' && kHHeader[1] == 'C' && kHHeader[kCompactNumberEnd] == '[' &&
              kHHeader[9] == 'C' && kHHeader[25] == 'E');
static_assert(kPlainDateLine[9] == '/' && kMHeaderShort[25] == '>' && kMHeaderDated[25] == 'C' &&
              kMHeaderMonthDay[25] == 'C');

bool surveyHHeader(LayoutSurvey& survey, std::span<const unsigned char> line) {
  if (survey.chosen != Layout::h || !isHHeader(line))
    return false;
  survey.hasText = true;
  ++survey.starts[indexOf(SurveyLayout::h)];
  // Inside an H message from here on: nothing the run drops, and a plain message open.
  survey.plainInside = true;
  survey.insideMessage = true;
  survey.previousStartsWithDigit = true;
  survey.previousDropped = false;
  return true;
}

LayoutSurvey surveyLog(LogReader& log, Layout chosen) {
  LayoutSurvey survey;
  survey.chosen = chosen;
  Line spare;
  for (;;) {
    std::span<const unsigned char> line = readLineView(log, spare);
    if (log.endFlag) {
      if (!line.empty())
        surveyLine(survey, line, true);
      break;
    }
    surveyLine(survey, line, false);
  }
  return survey;
}

LayoutVerdict judgeLayout(const LayoutSurvey& survey) {
  if (!survey.hasText)
    return LayoutVerdict::nothingToDo;
  std::int64_t chosen = chosenCount(survey);
  if (chosen == 0)
    return LayoutVerdict::noMessage;
  std::array<std::int64_t, kSurveyLayouts> others = otherCounts(survey);
  if (others[indexOf(largestOf(others))] > kDominanceFactor * chosen)
    return LayoutVerdict::anotherDominates;
  for (std::size_t layout = 0; layout < kSurveyLayouts; ++layout) {
    if (layout != indexOf(surveyLayoutOf(survey.chosen)) && survey.dropped[layout] > 0)
      return LayoutVerdict::messagesDropped;
  }
  return LayoutVerdict::fits;
}

std::string layoutRefusalText(const LayoutSurvey& survey, LayoutVerdict verdict,
                              const std::string& logPath) {
  switch (verdict) {
    case LayoutVerdict::noMessage:
      return noMessageText(survey, logPath);
    case LayoutVerdict::anotherDominates:
      return dominatedText(survey, logPath);
    case LayoutVerdict::messagesDropped:
      return droppedText(survey, logPath);
    case LayoutVerdict::fits:
    case LayoutVerdict::nothingToDo:
      break;
  }
  return {};
}

}  // namespace ageoff
