// Text for the person at a terminal.
//
// The tools write Shift-JIS with CR LF line ends, and pipes, files and front-end programs get
// those bytes unchanged. A person at a terminal whose locale uses another character set
// (UTF-8, say) would see them garbled, so a program's main asks once, right after
// ensureStandardDescriptors(), to speak to the terminal: from then on what it writes on
// standard output or standard error, where that stream is a terminal, is converted from
// Shift-JIS to the locale's character set. CR LF becomes the terminal's line end, a CR that
// would send the cursor back over a message ends the line instead, the ESC "T" and BEL of a
// framed message are dropped, a byte that has no place in the locale's set is shown as one
// "?", and a line still open when the program ends is ended.
//
// The conversion sits beneath writeStandardOutput, writeStandardError and the writes of
// File::borrow(1) and File::borrow(2), so no tool's code changes. Streams that are no
// terminal, and every stream of a program that never asks, cost one test per write and get
// the bytes unchanged. On Windows the console shows the system's code page: nothing is
// converted there.
#pragma once

#include <string_view>

#include "platform/system.h"

namespace platform {

// speakToTerminal() (declared in system.h, beside ensureStandardDescriptors) decides, for
// standard output and standard error separately, whether the stream is a terminal with a
// locale (LC_ALL, LC_CTYPE, LANG) whose character set is not Shift-JIS, and converts what is
// written to each stream that is. Only a program's main calls it, once.

// For a library loaded by a program (never deciding itself): what the library writes on
// standard output and standard error goes through the program's own conversion when the
// program asked for one with speakToTerminal(); with a program that did not, or one built
// without this platform, nothing changes. Safe to call more than once.
void followProgramTerminal();

// Whether a character set's name is one of Shift-JIS's (SHIFT_JIS, SJIS, CP932, WINDOWS-31J,
// MS_KANJI ...), compared without regard to case.
bool isShiftJisName(std::string_view codeset);

// The character set named by a locale name such as "ja_JP.UTF-8@euro" ("UTF-8"); empty when the
// name gives none.
std::string_view codesetOfLocaleName(std::string_view localeName);

}  // namespace platform
