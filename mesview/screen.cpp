/*
 * Draws text through curses and reads keys, keeping no data of its own: the window, LINES and COLS
 * are curses globals, set up by the constructor and given up by the destructor. Drawing calls
 * change the window in memory, and show sends it to the terminal. The prompts and the text viewer
 * refresh by themselves and take their input from readKey.
 */
#include "mesview/screen.h"

#include <curses.h>

#include <climits>
#include <cwchar>
#include <vector>

#include "mesview/pager_text.h"
#include "mesview/sjis_text.h"

namespace mesview {

namespace {

std::string multibyteOf(wchar_t character) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  std::size_t length = std::wcrtomb(bytes, character, &state);
  // A character the locale cannot encode yields an empty string, so typing it adds nothing.
  if (length == static_cast<std::size_t>(-1))
    return {};
  return std::string(bytes, length);
}

// Removes the last character of text (which is multibyte).
void dropLastCharacter(std::string& text) {
  // Walks from the front because in some encodings a trailing byte cannot be told from a whole
  // character. In UTF-8, a followed by é is 3 bytes; keep ends at 1, and both bytes of é go.
  std::size_t keep = 0;
  std::size_t at = 0;
  std::mbstate_t state{};
  while (at < text.size()) {
    keep = at;
    std::size_t length = std::mbrlen(text.data() + at, text.size() - at, &state);
    if (length == 0 || length == static_cast<std::size_t>(-1) ||
        length == static_cast<std::size_t>(-2)) {
      length = 1;
      state = std::mbstate_t{};
    }
    at += length;
  }
  text.resize(keep);
}

}  // namespace

Screen::Screen() {
  initscr();
  cbreak();
  noecho();
  nonl();
  // readKey depends on this to get arrow and function keys as single codes.
  keypad(stdscr, TRUE);
  // Shortens the wait that tells a lone Escape from the start of a key sequence to 50
  // milliseconds; ask uses Escape to cancel.
  set_escdelay(50);
  curs_set(0);
}

Screen::~Screen() {
  endwin();
}

int Screen::rows() const {
  return LINES;
}

int Screen::columns() const {
  return COLS;
}

void Screen::clear() {
  erase();
}

void Screen::line(int row, const std::string& text, bool highlighted) {
  if (row < 0 || row >= LINES)
    return;
  int width = COLS;
  std::size_t take = prefixFittingWidth(text, width);
  std::string shown = text.substr(0, take);
  int used = displayWidth(shown);
  // Spaces overwrite what the row held before and carry the reverse video across the width.
  if (used < width)
    shown.append(static_cast<std::size_t>(width - used), ' ');
  if (highlighted)
    attron(A_REVERSE);
  // The last cell of the last row cannot be written without scrolling: leave it.
  if (row == LINES - 1 && width > 0)
    shown.resize(prefixFittingWidth(shown, width - 1));
  mvaddstr(row, 0, shown.c_str());
  if (highlighted)
    attroff(A_REVERSE);
}

void Screen::show() {
  refresh();
}

Screen::Key Screen::readKey() {
  wint_t value = 0;
  int kind = get_wch(&value);
  if (kind == KEY_CODE_YES)
    return {true, static_cast<int>(value)};
  // An error counts as a key code, so confirm takes it as no.
  if (kind == ERR)
    return {true, ERR};
  return {false, static_cast<int>(value)};
}

std::optional<std::string> Screen::ask(const std::string& question, const std::string& initial) {
  std::string answer = initial;
  curs_set(1);
  for (;;) {
    message(question + answer);
    // The padding leaves the cursor at the end of the row, so it is put back behind the answer, at
    // most in the last column.
    move(LINES - 2, std::min(COLS - 1, displayWidth(question + answer)));
    refresh();
    Key key = readKey();
    if (key.isCode) {
      if (key.code == KEY_BACKSPACE || key.code == KEY_LEFT)
        dropLastCharacter(answer);
      else if (key.code == KEY_ENTER)
        break;
      continue;
    }
    if (key.code == 27 || key.code == 7) {
      curs_set(0);
      message("");
      return std::nullopt;
    }
    if (key.code == '\r' || key.code == '\n')
      break;
    if (key.code == 127 || key.code == 8) {
      dropLastCharacter(answer);
      continue;
    }
    if (key.code == 21) {  // Ctrl-U empties the answer
      answer.clear();
      continue;
    }
    if (key.code >= 0x20)
      answer += multibyteOf(static_cast<wchar_t>(key.code));
  }
  curs_set(0);
  message("");
  return answer;
}

bool Screen::confirm(const std::string& question) {
  message(question + " (y/n) ");
  refresh();
  Key key = readKey();
  message("");
  return !key.isCode && (key.code == 'y' || key.code == 'Y');
}

void Screen::showText(const std::string& heading, const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& raw : screenLines(text)) {
    // Wrapped once, for the width at opening; after a resize, line only clips.
    for (std::string& piece : wrapToWidth(raw, COLS)) lines.push_back(std::move(piece));
  }
  std::size_t top = 0;
  for (;;) {
    clear();
    title(heading);
    for (int row = 0; row < bodyRows() && top + static_cast<std::size_t>(row) < lines.size(); ++row)
      line(row + 1, lines[top + static_cast<std::size_t>(row)]);
    helpBar("q Enter:back  j k Space:scroll");
    refresh();
    Key key = readKey();
    std::size_t page = static_cast<std::size_t>(bodyRows());
    if (key.isCode) {
      // Moving down needs a line below the page: with 25 lines and a page of 20, Page Down goes
      // from 0 to 20 and then stops.
      if ((key.code == KEY_DOWN || key.code == KEY_NPAGE) && top + page < lines.size())
        top += key.code == KEY_DOWN ? 1 : page;
      else if (key.code == KEY_UP && top > 0)
        --top;
      else if (key.code == KEY_PPAGE)
        top = top > page ? top - page : 0;
      continue;
    }
    if (key.code == 'j' && top + page < lines.size())
      ++top;
    else if (key.code == ' ' && top + page < lines.size())
      top += page;
    else if (key.code == 'k' && top > 0)
      --top;
    else if (key.code == 'q' || key.code == '\r' || key.code == '\n' || key.code == 27)
      return;
  }
}

}  // namespace mesview
