// The thin layer over curses: the whole screen, lines of text clipped to its width, the bars,
// and the questions asked on the bottom line. No list or message logic lives here.
#pragma once

#include <optional>
#include <string>

namespace mesview {

// Curses for the life of the object (the terminal is given back however the program ends).
class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  int rows() const;
  int columns() const;
  // Rows between the title bar and the two bottom lines.
  int bodyRows() const { return rows() > 3 ? rows() - 3 : 1; }

  void clear();
  // text (in the locale's encoding) on row, cut at the screen's width, the rest of the row
  // blank; highlighted rows are drawn in reverse video.
  void line(int row, const std::string& text, bool highlighted = false);
  void title(const std::string& text) { line(0, text, true); }
  void message(const std::string& text) { line(rows() - 2, text); }
  void helpBar(const std::string& text) { line(rows() - 1, text, true); }
  void show();

  // The next key: a character (its wide value), or a curses key code (KEY_RESIZE too).
  struct Key {
    bool isCode = false;
    int code = 0;
  };
  Key readKey();

  // Asks for a line of text on the message row, starting with initial; nullopt when the user
  // pressed Escape (or Ctrl-G).
  std::optional<std::string> ask(const std::string& question, const std::string& initial = "");
  // Asks a yes/no question; true only for y or Y.
  bool confirm(const std::string& question);
  // A page of text lines (what a program printed, say) until a key is pressed: q or Enter.
  void showText(const std::string& heading, const std::string& text);
};

}  // namespace mesview
