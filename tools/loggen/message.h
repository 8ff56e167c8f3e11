// One planned message: everything its lines are made from, decided before any line is written.
#pragma once

#include <cstdint>

#include "calendar.h"

namespace loggen {

// Header forms of the m layout.
enum class MForm {
  dated,         // identifier sender, YY/MM/DD at column 40
  datedHandle,   // "EEE>" and a handle, YY/MM/DD at column 40
  undatedShort,  // "EEE>" and a handle, no date (the shortest form)
  monthDay,      // identifier sender, MM/DD at column 32
};

struct MessageSpec {
  std::uint64_t position = 0;  // place among the messages in log order, 0-based (copies share it)
  std::uint32_t number = 0;    // as written, already wrapped into the layout's field
  CivilDate date;
  int hour = 0;
  int minute = 0;
  std::uint32_t title = 0;  // index of the thread's title: a reply keeps the title it answers
  bool reply = false;
  std::uint32_t replyTo = 0;
  bool replyInBody = false;  // h layout: "#n" on the first body line instead of "Re:n" in the title
  bool copy = false;         // a second capture of an earlier message
  bool noYear = false;       // compact: MM/DD date
  MForm mForm = MForm::dated;
  bool mMark = false;  // m layout: "*" in column 3
  bool passage = false;
  bool passageOverLines = false;
  bool longLine = false;
};

}  // namespace loggen
