// Tests of the check that no message of a log ends up in neither the log nor the archive: it
// counts the header lines of the log's layout, and it fails on a lost message.
#include "message_starts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using messagestarts::Files;
using messagestarts::Outcome;

std::string compact(int number) {
  return "  " + std::to_string(number) + " ABC01234  95/01/02 subject\r\nbody\r\n";
}

std::string plain(int number) {
  return "00" + std::to_string(number) + "/X01   ABC01234 subject\r\n 01    95/01/02 10:00\r\n" +
         "body\r\n \x08\r\n";
}

TEST(LogfoldMessageStarts, CountsHeadersOfTheLayout) {
  struct Case {
    std::string text;
    int layout;
    std::size_t count;
  };
  const Case cases[] = {
      {compact(101) + compact(102) + "1-1\r\n" + compact(103), kCompactLayout, 3},
      {"banner\r\n" + compact(101) + "  102 ABC01234  95/01/02\n  103 ABC01234  95/01/02\r",
       kCompactLayout, 3},
      {plain(1) + plain(2), kPlainLayout, 2},
      {"no header\r\n", -1, 0},
      {"", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messagestarts::layoutOf(c.text), c.layout) << c.text;
    EXPECT_EQ(messagestarts::countMessageStarts(c.text, c.layout), c.count) << c.text;
  }
}

TEST(LogfoldMessageStarts, FailsWhenAMessageIsLost) {
  const std::string log = compact(101) + compact(102) + compact(103);
  struct Case {
    std::string name;
    Files after;
    Outcome outcome;
    bool passes;
  };
  const Case cases[] = {
      {"nothing moved", {log, "old\r\n"}, Outcome::Completed, true},
      {"one moved",
       {compact(102) + compact(103), "old\r\n" + compact(101)},
       Outcome::Completed,
       true},
      {"all moved, log deleted", {"", "old\r\n" + log}, Outcome::Completed, true},
      {"one lost", {compact(102) + compact(103), "old\r\n"}, Outcome::Completed, false},
      {"one lost in a failed run", {compact(103), "old\r\n" + compact(101)}, Outcome::Any, false},
      {"log and archive gone", {"", ""}, Outcome::Any, false},
      {"moved and still in the log", {log, "old\r\n" + compact(101)}, Outcome::Completed, false},
      {"moved and still in the log, failed run",
       {log, "old\r\n" + compact(101)},
       Outcome::Any,
       true},
  };
  const Files before = {log, "old\r\n"};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<bool>(messagestarts::noMessageLost(before, c.after, c.outcome)), c.passes)
        << c.name;
  // The archive's own messages count too: one taken from it is lost.
  EXPECT_FALSE(messagestarts::noMessageLost({compact(102), compact(101)}, {compact(102), ""}));
}

}  // namespace
