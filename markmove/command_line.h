// The command line of markmove: the mode letter of its switch and the files it names.
#pragma once

#include <cstddef>
#include <string>

namespace markmove {

// Where the target list keeps its mark, and where the number starts that decides whether a
// line's old mark is cleared.
struct TargetLayout {
  std::size_t markColumn = 8;
  std::size_t numberColumn = 0;
  // A header list writes offsets of more than eight digits in full, and its mark then
  // follows the offset's last digit.
  bool markFollowsLongNumber = false;
};

enum class Mode { HeaderList, ColumnZero, Unknown };

// The switch's second character, in either case: M for a header list (mark at column 8, the
// number at the start of the line), R for a list with its mark at column 0 (the number from
// column 1). Its other characters are not examined.
Mode parseMode(const std::string& switchText);

TargetLayout layoutOf(Mode mode);

}  // namespace markmove
