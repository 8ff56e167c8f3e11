// Whether the layout the command line gave fits the log, judged before anything is written.
//
// The ager is told the layout; it does not find it out. A log of another layout, aged as the
// one given, loses messages: the lines before the first message start of the given layout (and,
// in the plain layout, the lines between a terminator and the next start line) are written to
// neither file. So one pass over the log first looks at every line with the recognisers of
// every layout the suite knows (plain, H, M and the compact layout that only logfold ages), and
// the run goes on only when
//   - the given layout finds a message at all (in the plain layout: a message that ends with
//     its terminator line, since a start line is no more than a line beginning with a digit);
//   - no line the run would drop starts a message of another layout;
//   - no other layout finds more than twice as many messages as the given one (a stray line
//     that happens to fit the given layout's template, in a log of another layout).
// A log without text (no bytes, or only blank lines and the prompts and notices of the given
// layout) holds nothing to do.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "ageoff/log_reader.h"
#include "ageoff/settings.h"

namespace ageoff {

// The layouts the survey recognises: the three the ager ages and logfold's compact layout.
enum class SurveyLayout { plain = 0, h = 1, m = 2, compact = 3 };
inline constexpr std::size_t kSurveyLayouts = 4;

struct LayoutSurvey {
  Layout chosen = Layout::plain;
  // Message starts each layout finds in the whole log. For the plain layout as another layout:
  // start lines followed by a date line, or messages ended by a terminator, whichever is more.
  std::array<std::int64_t, kSurveyLayouts> starts{};
  // Message starts of each layout on lines that the chosen layout's run writes nowhere.
  std::array<std::int64_t, kSurveyLayouts> dropped{};
  std::int64_t plainStartsWithDate = 0;  // a digit-first line followed by a date line
  std::int64_t plainEnded = 0;           // plain messages ended by their terminator line
  std::int64_t looseTerminators = 0;     // space and backspace with another line end than CR LF
  bool hasText = false;  // a line that is neither blank nor a prompt or notice of the layout

  // Where the chosen layout's run stands after the lines seen so far (inside a message, or
  // where it drops lines), and where the plain structure stands.
  bool insideMessage = false;
  bool plainInside = false;
  bool previousStartsWithDigit = false;
  bool previousDropped = false;
};

enum class LayoutVerdict {
  fits,              // age the log
  nothingToDo,       // no text at all: status 0, neither file touched
  noMessage,         // the chosen layout finds no message
  anotherDominates,  // another layout finds far more messages
  messagesDropped,   // the run would drop lines that start messages of another layout
};

// Reads the log from its current position to its end. A read failure shows in log.readFailed.
LayoutSurvey surveyLog(LogReader& log, Layout chosen);

// Looks at one line (or piece) of the log; lastPiece is a last line without a line end.
void surveyLine(LayoutSurvey& survey, std::span<const unsigned char> line, bool lastPiece);

// surveyLine on a whole line (one that ends with its LF) of a survey of the H layout, when the
// line is an H header; false (and the survey unchanged) when the survey is of another layout or
// the line is no H header. No recogniser of another layout is run: none accepts an H header.
bool surveyHHeader(LayoutSurvey& survey, std::span<const unsigned char> line);

LayoutVerdict judgeLayout(const LayoutSurvey& survey);

// The line on standard error that says why the log was left alone, without the program's name
// and the line end: "no message of the plain layout in MAIL.LOG; nothing moved; it looks like
// the M layout: give M".
std::string layoutRefusalText(const LayoutSurvey& survey, LayoutVerdict verdict,
                              const std::string& logPath);

// The recognisers of the survey that the ager itself does not use for ageing.
// logfold's compact header: a number right-aligned in columns 0-4, a space, a sender
// identifier at columns 6-13 and the "/" of the date at column 18.
bool isCompactHeader(std::span<const unsigned char> line);
// The second line of a plain message: the date YY/MM/DD at column 7 and the time at 16.
bool isPlainDateLine(std::span<const unsigned char> line);

}  // namespace ageoff
