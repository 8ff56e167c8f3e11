// A message as the pager and --print show it, made from its converted text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mesview {

// Text for a script: every CR LF becomes LF; all other bytes stay as they are.
std::string withUnixLineEnds(std::string_view text);

// The lines of text for the screen: split at LF (a CR before it dropped, a lone CR ends a
// line too), tabs expanded to the next multiple of 8 columns, and every other control byte
// shown in caret notation (backspace as ^H, escape as ^[), so the terminator lines and the
// passage marks can be seen and nothing moves the cursor.
std::vector<std::string> screenLines(std::string_view text);

// line cut into pieces of at most columns columns each (at least one piece, never cutting a
// character); an empty line gives one empty piece.
std::vector<std::string> wrapToWidth(const std::string& line, int columns);

// Whether text contains needle, ASCII letters compared without case; an empty needle is found
// everywhere.
bool containsIgnoringCase(std::string_view text, std::string_view needle);

}  // namespace mesview
