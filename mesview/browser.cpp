// The browser's screens. Each screen draws from the lists and the log and hands every change
// to a program of the suite; what the programs print on standard error is shown.
#include "mesview/browser.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "mesview/child_process.h"
#include "mesview/exit_status.h"
#include "mesview/exit_status.h"
#include "mesview/list_display.h"
#include "mesview/list_index.h"
#include "mesview/log_lists.h"
#include "mesview/mark_edit.h"
#include "mesview/message_range.h"
#include "mesview/pager_text.h"
#include "mesview/screen.h"
#include "mesview/sjis_text.h"
#include "mesview/suite_commands.h"
#include "mesview/tabulo_library.h"
#include "platform/ascii.h"
#include "platform/failure_report.h"
#include "platform/failure_report.h"
#include "platform/filesystem.h"

namespace mesview {

namespace {

// The three bars repeat by hand the keys that areaKey, listKey and pagerKey test for. A key
// changed in one of those methods has to be changed here and in helpText() as well.
constexpr const char* kAreaHelp =
    "q:quit  Enter:open  h:up  j k PgUp PgDn:move  /:search n:next  ?:help";
constexpr const char* kListHelp =
    "q:back Enter:read t:threads c d:mark C D:thread s:save S:+replies x:remove M A ?:help";
constexpr const char* kPagerHelp =
    "q:back  j k Space b:scroll  > <:next/prev  ) (:thread  c d:mark  /:search n  ?:help";

// Return can arrive as a plain CR or LF character or as the keypad's KEY_ENTER code, so both forms
// are tested.
bool isEnter(const Screen::Key& key) {
  return (!key.isCode && (key.code == '\r' || key.code == '\n')) ||
         (key.isCode && key.code == KEY_ENTER);
}

// Characters and curses key codes share the field key.code, and isCode tells them apart. Without
// the isCode test a function key whose number equals a character's would be taken for that
// character.
bool isChar(const Screen::Key& key, int character) {
  return !key.isCode && key.code == character;
}

bool isKeyCode(const Screen::Key& key, int code) {
  return key.isCode && key.code == code;
}

// Moves a cursor within count entries by a key; true when the key was a movement.
bool moveCursor(const Screen::Key& key, std::size_t count, int page, std::size_t& cursor) {
  // With no entries count - 1 would wrap round to a huge index. Returning false also lets the
  // caller go on to its own handling of an empty list.
  if (count == 0)
    return false;
  // A page step is one row less than the screen, so one line stays in view as a guide. With 20
  // rows and the cursor at 5 of 100 entries, PgDn goes to 24. Screens of one row or less still
  // move by 1.
  auto pageSize = static_cast<std::size_t>(page > 1 ? page - 1 : 1);
  if (isKeyCode(key, KEY_DOWN) || isChar(key, 'j')) {
    cursor = std::min(cursor + 1, count - 1);
  } else if (isKeyCode(key, KEY_UP) || isChar(key, 'k')) {
    // The cursor is unsigned, so it is compared before subtracting; at 0 it stays there. A
    // movement key that cannot move further still counts as handled.
    cursor = cursor > 0 ? cursor - 1 : 0;
  } else if (isKeyCode(key, KEY_NPAGE) || isChar(key, ' ')) {
    cursor = std::min(cursor + pageSize, count - 1);
  } else if (isKeyCode(key, KEY_PPAGE) || isChar(key, 'b')) {
    cursor = cursor > pageSize ? cursor - pageSize : 0;
  } else if (isKeyCode(key, KEY_HOME) || isChar(key, 'g')) {
    cursor = 0;
  } else if (isKeyCode(key, KEY_END) || isChar(key, 'G')) {
    cursor = count - 1;
  } else {
    return false;
  }
  return true;
}

// Keeps top so that cursor is on the screen.
void keepVisible(std::size_t cursor, int rows, std::size_t& top) {
  // The least possible scroll is made: top becomes the cursor when it lies above the screen, or
  // puts the cursor on the last row when it lies below. With 20 rows, top 0 and cursor 25, top
  // becomes 6 and the rows show 6 to 25.
  auto visible = static_cast<std::size_t>(rows > 0 ? rows : 1);
  if (cursor < top)
    top = cursor;
  else if (cursor >= top + visible)
    top = cursor - visible + 1;
}

// Gives "1 log", but "0 logs" and "2 logs"; the s is simply appended, so the word must form its
// plural that way.
std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The root already ends in a slash, so it gets none added: "/" and "a" give "/a", not "//a".
std::string joinedPath(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// Expects an absolute path without a slash at its end: "/a/b" gives "/a", and "/a" gives "/". A
// path without a slash also gives "/", which is why runBrowser resolves the directory before the
// browser sees it.
std::string parentOf(const std::string& directory) {
  std::size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : directory.substr(0, slash);
}

// realpath with a null buffer allocates the result itself, and the unique_ptr gives it back with
// free. An empty string means that the path could not be resolved.
std::string realDirectory(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// One line of the area list. For a log the summary is filled in by drawArea when the line first
// comes on the screen, since making it runs a program. Directories are created with summarized
// already true, so none is run for them.
struct AreaItem {
  bool isDirectory = false;
  std::string name;
  std::string path;
  bool summarized = false;
  std::string summary;
};

// The directory on the screen with its entries. loadArea replaces the whole object, so a reload
// puts cursor and top back to 0, and areaKey sets the cursor again where the position should be
// kept.
struct Area {
  std::string directory;
  std::vector<AreaItem> items;
  std::size_t cursor = 0;
  std::size_t top = 0;
};

// An open log: its lists, read from the cache.
struct OpenLog {
  std::string shownPath;
  LogLists lists;
  platform::File headerFile;
  platform::File threadFile;
  platform::File dataFile;
  ListIndex header;
  ListIndex thread;
  ListKind view = ListKind::Header;
  // Each view keeps its own position: element 0 belongs to the header list and element 1 to the
  // thread list. The accessors cursor() and top() choose the element by view.
  std::size_t cursor[2] = {0, 0};
  std::size_t top[2] = {0, 0};
  // Both maps hold SIZE_MAX where a message has no entry, and an index past their end means the
  // same. Both tests are therefore needed before a value is used as a position. They hold
  // positions, not pointers, and reloadLog builds them anew with the entries.
  std::vector<std::size_t> headerAt;  // header-list line index -> entry of header
  std::vector<std::size_t> threadAt;  // header-list line index -> entry of thread
};

struct Pager {
  std::string heading;
  std::vector<std::string> lines;
  std::size_t top = 0;
};

// Holds the state that the screens share. The screens nest as calls: run() calls areaKey, which
// loops over the list keys, and listKey calls readMessage for the pager. Keys change the cursors,
// the marks and note_, and the next drawing shows them.
class Browser {
 public:
  explicit Browser(const std::string& directory);
  int run();

 private:
  // The area list.
  void loadArea(const std::string& directory);
  void drawArea();
  void summarize(AreaItem& item);
  bool areaKey(const Screen::Key& key);  // false: quit
  // The lists of a log.
  bool openLog(const std::string& path);
  bool reloadLog();
  void drawList();
  bool listKey(const Screen::Key& key);  // false: back to the area list
  // This accessor and the next three follow log_->view, so index, file, cursor and top belong to
  // one list. They use log_ without a test and may be called only while a log is open. After a
  // change of view the same call means the other list.
  ListIndex& currentIndex() { return log_->view == ListKind::Header ? log_->header : log_->thread; }
  platform::File& currentFile() {
    return log_->view == ListKind::Header ? log_->headerFile : log_->threadFile;
  }
  std::size_t& cursor() { return log_->cursor[log_->view == ListKind::Header ? 0 : 1]; }
  std::size_t& top() { return log_->top[log_->view == ListKind::Header ? 0 : 1]; }
  std::string entryText(std::size_t at);
  void toggleMark(std::size_t at, char mark);
  void markThread(std::size_t at, char mark);
  void setMark(ListEntry& entry, platform::File& file, char mark);
  void saveMarked(bool withReplies);
  void removeMarked();
  void carryMarks();
  void ageLog();
  void search(bool askPattern);
  // The pager.
  void readMessage();
  bool loadPager(Pager& pager);
  bool pagerKey(Pager& pager, const Screen::Key& key);  // false: back
  std::optional<std::size_t> threadNeighbour(int direction);
  void pagerSearch(Pager& pager, bool askPattern);
  // Running the suite's programs.
  ChildResult runTool(const std::vector<std::string>& command);
  void reportTool(const std::string& what, const ChildResult& result);
  std::string program(const char* name);

  // Members are constructed in this order, so screen_ exists before converter_ is built from
  // localeCodeset(). The first directory is loaded in the constructor's body, when note_ and the
  // others are ready.
  Screen screen_;
  ShiftJisConverter converter_;
  TreeGlyphs glyphs_;
  TabuloLibrary library_;
  Area area_;
  std::unique_ptr<OpenLog> log_;
  // The one-time message for the bottom line. It is cleared when the next key is handled, so a
  // method that returns early sets it to tell the user why.
  std::string note_;
  // Shared by the searches of the area list, the lists and the pager: n in one screen repeats what
  // was last typed after / in another.
  std::string pattern_;
};

Browser::Browser(const std::string& directory) : converter_(localeCodeset()) {
  glyphs_ = makeTreeGlyphs(converter_);
  loadArea(directory);
}

// An empty result means not found, and note_ already says so; callers just return.
std::string Browser::program(const char* name) {
  std::string path = findSuiteProgram(name);
  if (path.empty())
    note_ = std::string(name) + ": not found beside mesview or in PATH";
  return path;
}

// command[0] is both the path to run and the first argument, so the vector must not be empty. The
// message is shown first because the browser takes no keys until runChild returns.
ChildResult Browser::runTool(const std::vector<std::string>& command) {
  screen_.message("running " + baseName(command[0]) + " ...");
  screen_.show();
  ChildResult result = runChild(command[0], command);
  // A program that wrote to the terminal directly would have spoiled the screen.
  clearok(stdscr, TRUE);
  return result;
}

// Leaves a short result in note_, and before that shows the program's output on a screen of its
// own if there is any or if the status is not 0. A silent success, the usual end of a copy, gives
// just the note.
void Browser::reportTool(const std::string& what, const ChildResult& result) {
  std::string said = converter_.convertToolOutput(result.out + result.err);
  // This comes before the test of status, which would say nothing about a program that did not
  // start.
  if (!result.started) {
    note_ = what + ": could not be started";
    return;
  }
  if (result.status == 0 && said.empty()) {
    note_ = what + ": done";
    return;
  }
  screen_.showText(
      what + (result.status == 0 ? ": done" : ": failed, status " + std::to_string(result.status)),
      said.empty() ? std::string("(it printed nothing)") : said);
  note_ = what + (result.status == 0 ? ": done"
                                     : ": failed (status " + std::to_string(result.status) + ")");
}

// ----- area list -----

void Browser::loadArea(const std::string& directory) {
  // The new list is built aside and moved into area_ as the last step, so the directory argument
  // may even refer to a string inside the old area_.
  Area fresh;
  fresh.directory = directory;
  // The way up is an ordinary directory entry whose path is the parent, so opening it needs no
  // case of its own in areaKey. The root has no such entry.
  if (directory != "/")
    fresh.items.push_back({true, "..", parentOf(directory), true, ""});
  std::string logfold = program("logfold");
  if (!logfold.empty()) {
    ChildResult directories = runChild(logfold, listDirectoriesCommand(logfold, directory));
    for (const std::string& name : listingNames(directories.out)) {
      // The names come from a program's printed output, so each is checked on the disk before it
      // is listed. A printed line that is not a directory here is dropped.
      if (platform::isDirectory(joinedPath(directory, name)))
        fresh.items.push_back({true, name, joinedPath(directory, name), true, ""});
    }
    ChildResult files = runChild(logfold, listFilesCommand(logfold, directory));
    for (const std::string& name : listingNames(files.out)) {
      // A log must pass both tests, by its name and as a regular file. Its summarized flag starts
      // false, which leaves the summary to drawArea.
      if (isLogName(name) && platform::isRegularFile(joinedPath(directory, name)))
        fresh.items.push_back({false, name, joinedPath(directory, name), false, ""});
    }
    if (!directories.err.empty() || !files.err.empty())
      note_ = converter_.convertToolOutput(summaryLine(directories.err + files.err));
  }
  area_ = std::move(fresh);
}

void Browser::summarize(AreaItem& item) {
  // Set before anything can fail. Otherwise a log without a summary would start logfold again at
  // each redraw.
  item.summarized = true;
  // Uses findSuiteProgram and not program(), so that drawing the list does not overwrite note_
  // when logfold is missing.
  std::string logfold = findSuiteProgram("logfold");
  if (logfold.empty())
    return;
  ChildResult result = runChild(logfold, summaryCommand(logfold, item.path));
  // After a failure the error output is added, so that the line can show the reason in place of
  // the summary.
  std::string line = summaryLine(result.status == 0 ? result.out : result.out + result.err);
  item.summary = converter_.convert(line);
}

void Browser::drawArea() {
  screen_.clear();
  std::size_t logs = 0;
  for (const AreaItem& item : area_.items) logs += item.isDirectory ? 0 : 1;
  screen_.title("mesview  " + area_.directory + "  (" + plural(logs, "log") + ")");
  // The scroll position is settled before the rows are drawn, since they count from top. It is
  // worked out at each drawing, so a changed screen height needs no further handling.
  keepVisible(area_.cursor, screen_.bodyRows(), area_.top);
  for (int row = 0; row < screen_.bodyRows(); ++row) {
    std::size_t at = area_.top + static_cast<std::size_t>(row);
    if (at >= area_.items.size())
      break;
    AreaItem& item = area_.items[at];
    // Summaries are made for the rows on the screen alone: a directory with hundreds of logs
    // starts logfold just for those in view, and scrolling makes the others as they appear.
    if (!item.summarized)
      summarize(item);
    std::string name = item.isDirectory ? item.name + "/" : item.name;
    int width = displayWidth(name);
    // Pads by columns on the screen, not by bytes, since a name may hold wide characters. A name 4
    // columns wide gets 12 blanks; one of 16 or more gets a single blank, so it does not run into
    // the summary.
    std::string padded =
        name + std::string(static_cast<std::size_t>(width < 16 ? 16 - width : 1), ' ');
    std::string text = (at == area_.cursor ? "> " : "  ") + padded + " " +
                       (item.isDirectory ? std::string("(area)") : item.summary);
    screen_.line(row + 1, text, at == area_.cursor);
  }
  if (area_.items.empty())
    screen_.line(1, "  (no areas and no logs here)");
  screen_.message(note_);
  screen_.helpBar(kAreaHelp);
  screen_.show();
}

bool Browser::areaKey(const Screen::Key& key) {
  if (moveCursor(key, area_.items.size(), screen_.bodyRows(), area_.cursor))
    return true;
  if (isChar(key, 'q'))
    return false;
  if (isChar(key, '?')) {
    screen_.showText("mesview: keys", helpText());
  } else if (isChar(key, 'h') || isKeyCode(key, KEY_LEFT) || isKeyCode(key, KEY_BACKSPACE)) {
    if (area_.directory != "/") {
      // The directory being left is remembered so that the cursor can be put on it in the list of
      // its parent. If it is not listed there, the cursor stays at 0.
      std::string left = area_.directory;
      loadArea(parentOf(area_.directory));
      for (std::size_t i = 0; i < area_.items.size(); ++i) {
        if (area_.items[i].path == left)
          area_.cursor = i;
      }
    }
  } else if ((isEnter(key) || isChar(key, 'l') || isKeyCode(key, KEY_RIGHT)) &&
             !area_.items.empty()) {
    // A copy, not a reference: loadArea replaces the vector that the entry lies in.
    AreaItem item = area_.items[area_.cursor];
    if (item.isDirectory) {
      loadArea(item.path);
    } else if (openLog(item.path)) {
      // The list screen runs in this inner loop until listKey returns false, so areaKey returns to
      // run() only after the log is left.
      for (;;) {
        drawList();
        Screen::Key next = screen_.readKey();
        if (!listKey(next))
          break;
      }
      // The log is given up first, then the directory is read again, because ageing or removing
      // messages may have changed the log's summary, added an archive or left no log at all.
      log_.reset();
      std::string directory = area_.directory;
      std::size_t at = area_.cursor;
      loadArea(directory);
      // The list may have become shorter, so the old position is limited to the last entry:
      // position 7 in a list that now has 5 entries becomes 4.
      area_.cursor = std::min(at, area_.items.empty() ? 0 : area_.items.size() - 1);
    }
  } else if (isChar(key, '/') || isChar(key, 'n')) {
    if (isChar(key, '/')) {
      std::optional<std::string> asked = screen_.ask("search: ", "");
      if (!asked)
        return true;
      pattern_ = *asked;
    }
    // Starts after the cursor and goes round, testing the cursor's own entry last. With 5 entries
    // and the cursor on 3 the order is 4, 0, 1, 2, 3. For logs that have not been on the screen
    // yet, the summary is still empty and just the name can match.
    for (std::size_t step = 1; step <= area_.items.size(); ++step) {
      std::size_t at = (area_.cursor + step) % area_.items.size();
      if (containsIgnoringCase(area_.items[at].name, pattern_) ||
          containsIgnoringCase(area_.items[at].summary, pattern_)) {
        area_.cursor = at;
        return true;
      }
    }
    note_ = "not found: " + pattern_;
  }
  return true;
}

// ----- lists -----

bool Browser::openLog(const std::string& path) {
  auto opened = std::make_unique<OpenLog>();
  opened->shownPath = path;
  // log_ has to be set before reloadLog, which works on it. If that fails it is reset, so areaKey
  // does not enter the list screen.
  log_ = std::move(opened);
  if (!reloadLog()) {
    log_.reset();
    return false;
  }
  return true;
}

// Makes or refreshes the lists through prepareLogLists, opens their files and builds the indexes
// and maps. It is called for a new log and again after a program may have changed the log or the
// lists. On false note_ holds the reason, and the entries may still be those from before the call.
bool Browser::reloadLog() {
  screen_.message("making the lists of " + baseName(log_->shownPath) + " ...");
  screen_.show();
  std::string error;
  if (!platform::isRegularFile(log_->shownPath)) {
    note_ = log_->shownPath + ": the log is gone (every message was moved)";
    return false;
  }
  if (!prepareLogLists(log_->shownPath, library_, log_->lists, error)) {
    screen_.showText("mesview: no header list",
                     converter_.convertToolOutput(log_->lists.messages) + error);
    note_ = error;
    return false;
  }
  const CacheSet& set = log_->lists.set;
  // The files are opened again every time: a program may have replaced them.
  if (!log_->headerFile.open(set.headerList, platform::OpenMode::ReadWriteCreate)) {
    note_ = set.headerList + ": cannot be opened";
    return false;
  }
  log_->header = readHeaderList(log_->headerFile);
  // The thread view starts out empty and its files are closed, so nothing of an earlier reading
  // remains if the log has no thread list now. It is filled only if both the thread list and its
  // data file open; a log without it can still be read in the header list.
  log_->thread = ListIndex{};
  log_->thread.kind = ListKind::Thread;
  log_->threadFile.close();
  log_->dataFile.close();
  if (log_->lists.hasThreadList &&
      log_->threadFile.open(set.threadList, platform::OpenMode::ReadWriteCreate) &&
      log_->dataFile.open(set.dataFile, platform::OpenMode::Read))
    log_->thread = readThreadList(log_->threadFile, log_->dataFile);
  // The maps are emptied first, since positions from the previous reading would point at the wrong
  // entries.
  log_->headerAt.clear();
  log_->threadAt.clear();
  for (std::size_t i = 0; i < log_->header.entries.size(); ++i) {
    std::uint32_t index = log_->header.entries[i].headerIndex;
    // Grows the map just far enough and fills the gaps with SIZE_MAX. Thread entries with header
    // indexes 0 and 2 give a threadAt of 0, SIZE_MAX, 1. If an index occurs twice, the later entry
    // is kept.
    if (index >= log_->headerAt.size())
      log_->headerAt.resize(index + 1, SIZE_MAX);
    log_->headerAt[index] = i;
  }
  for (std::size_t i = 0; i < log_->thread.entries.size(); ++i) {
    std::uint32_t index = log_->thread.entries[i].headerIndex;
    if (index >= log_->threadAt.size())
      log_->threadAt.resize(index + 1, SIZE_MAX);
    log_->threadAt[index] = i;
  }
  for (int view = 0; view < 2; ++view) {
    std::size_t count = view == 0 ? log_->header.entries.size() : log_->thread.entries.size();
    // Both cursors keep their place across a reload, but are cut back to the last entry when the
    // list has become shorter.
    log_->cursor[view] = std::min(log_->cursor[view], count == 0 ? 0 : count - 1);
  }
  if (!log_->lists.messages.empty())
    note_ = converter_.convertToolOutput(summaryLine(log_->lists.messages));
  // The view must not stay on an empty thread list, so the header list takes over.
  if (log_->view == ListKind::Thread && log_->thread.entries.empty())
    log_->view = ListKind::Header;
  return true;
}

std::string Browser::entryText(std::size_t at) {
  // The position must lie within the current view's entries. The same text serves as the list
  // line, as what search() compares and as the pager's heading.
  ListEntry& entry = currentIndex().entries[at];
  std::string bytes = readListLine(currentFile(), entry);
  if (log_->view == ListKind::Thread)
    return threadLineText(bytes, entry.level, glyphs_, converter_);
  return headerLineText(bytes, entry, converter_);
}

void Browser::drawList() {
  screen_.clear();
  ListIndex& index = currentIndex();
  std::string kind = log_->view == ListKind::Header ? "header list" : "threads";
  // What matters first: a narrow screen cuts the directory, not the counts.
  screen_.title("mesview  " + baseName(log_->shownPath) + "  " + kind + "  " +
                plural(index.entries.size(), "message") +
                "  marked C:" + std::to_string(countMarks(index.entries, 'C')) +
                " D:" + std::to_string(countMarks(index.entries, 'D')) + "  in " +
                parentOf(log_->shownPath));
  // cursor() and top() return references into log_, so this call stores the new scroll position of
  // the current view.
  keepVisible(cursor(), screen_.bodyRows(), top());
  for (int row = 0; row < screen_.bodyRows(); ++row) {
    std::size_t at = top() + static_cast<std::size_t>(row);
    if (at >= index.entries.size())
      break;
    std::string text(1, at == cursor() ? '>' : ' ');
    text += entryText(at);
    screen_.line(row + 1, text, at == cursor());
  }
  if (index.entries.empty())
    screen_.line(1, "  (no messages in this list)");
  screen_.message(note_);
  screen_.helpBar(kListHelp);
  screen_.show();
}

void Browser::setMark(ListEntry& entry, platform::File& file, char mark) {
  // The file must be the one that the entry was read from. A failure is only noted, not returned:
  // markThread goes on with its other lines, and a later success does not wipe out the note.
  MarkError error = writeMark(file, entry, mark);
  if (error == MarkError::changed)
    note_ = "the list changed on the disk; press R to read it again";
  else if (error != MarkError::none)
    note_ = "the mark could not be written into the list";
}

void Browser::toggleMark(std::size_t at, char mark) {
  ListEntry& entry = currentIndex().entries[at];
  // The same mark again clears it, another one replaces it: c on a line marked C gives a blank, c
  // on a line marked D gives C.
  setMark(entry, currentFile(), entry.mark == mark ? ' ' : mark);
}

void Browser::markThread(std::size_t at, char mark) {
  // The whole thread under the line: in the header list, the lines of the messages that the
  // thread view shows under it.
  std::vector<ListEntry>& entries = currentIndex().entries;
  // Decided once, from the line under the cursor, and then written to the whole thread. If each
  // line were toggled for itself, a thread marked in part would end up with its marks reversed.
  // Here it ends up alike throughout.
  char wanted = entries[at].mark == mark ? ' ' : mark;
  if (log_->view == ListKind::Thread) {
    // A mark changes no level, so the subtree ends where it ended before.
    for (std::size_t i = at, end = subtreeEnd(entries, at); i < end; ++i)
      setMark(entries[i], log_->threadFile, wanted);
    return;
  }
  // In the header list the lines of a thread need not stand together. The message is looked up in
  // the thread list, the subtree is walked there, and each of its entries is taken back to a
  // header line through headerAt.
  std::uint32_t index = entries[at].headerIndex;
  // Without a place in the thread list there is no known thread, so just the line itself is
  // marked.
  if (index >= log_->threadAt.size() || log_->threadAt[index] == SIZE_MAX) {
    setMark(entries[at], log_->headerFile, wanted);
    return;
  }
  std::size_t start = log_->threadAt[index];
  for (std::size_t i = start, end = subtreeEnd(log_->thread.entries, start); i < end; ++i) {
    std::uint32_t headerIndex = log_->thread.entries[i].headerIndex;
    // A thread entry that the header list does not hold is passed over; the rest of the subtree is
    // still marked.
    if (headerIndex < log_->headerAt.size() && log_->headerAt[headerIndex] != SIZE_MAX)
      setMark(entries[log_->headerAt[headerIndex]], log_->headerFile, wanted);
  }
}

void Browser::saveMarked(bool withReplies) {
  bool thread = log_->view == ListKind::Thread;
  if (withReplies && !thread) {
    note_ = "copying with replies works on the thread view: press t, mark there, then S";
    return;
  }
  // Counts the marked lines alone. With S the replies that come along are not in the number shown
  // in the question.
  std::size_t count = countMarks(currentIndex().entries, 'C');
  if (count == 0) {
    note_ = "no line is marked C (press c on a line)";
    return;
  }
  std::optional<std::string> target =
      screen_.ask("append " + plural(count, "marked message") +
                      (withReplies ? " with replies" : "") + " to file: ",
                  "SAVED.MES");
  // A cancelled question and an empty name both end here, before any program is looked for.
  if (!target || target->empty())
    return;
  std::string mescopy = program("mescopy");
  if (mescopy.empty())
    return;
  const CacheSet& set = log_->lists.set;
  // S on the thread view gives C, s there gives T, and the header list gives N. T and C take the
  // thread list together with its data file; N takes the header list, and the data file argument
  // is left empty.
  char selection = withReplies ? 'C' : (thread ? 'T' : 'N');
  ChildResult result =
      runTool(mescopyCommand(mescopy, 'C', selection, thread ? set.threadList : set.headerList,
                             log_->lists.realPath, *target, thread ? set.dataFile : std::string()));
  reportTool("mescopy -C" + std::string(1, selection) + " to " + *target, result);
}

void Browser::removeMarked() {
  bool thread = log_->view == ListKind::Thread;
  // Counts in the current view only, as marks are kept separately in the two lists until M carries
  // them over.
  std::size_t count = countMarks(currentIndex().entries, 'D');
  if (count == 0) {
    note_ = "no line is marked D (press d on a line)";
    return;
  }
  if (!screen_.confirm("write " + baseName(log_->shownPath) + " without the " +
                       plural(count, "message") + " marked D?"))
    return;
  std::string mescopy = program("mescopy");
  if (mescopy.empty())
    return;
  const CacheSet& set = log_->lists.set;
  // The log is both source and target, so it is rewritten in place. The selection is N or T and
  // not C here, so the replies to a marked message stay unless they are marked themselves.
  ChildResult result = runTool(mescopyCommand(
      mescopy, 'D', thread ? 'T' : 'N', thread ? set.threadList : set.headerList,
      log_->lists.realPath, log_->lists.realPath, thread ? set.dataFile : std::string()));
  reportTool("mescopy -D" + std::string(thread ? "T" : "N"), result);
  // After the rewrite the offsets in the lists no longer fit the log, so everything is read again.
  // This is done after a failed run too.
  if (!reloadLog()) {
    // Nothing left to show (the log is gone, say): both lists empty, q goes back.
    log_->header.entries.clear();
    log_->thread.entries.clear();
  }
}

void Browser::carryMarks() {
  if (log_->thread.entries.empty()) {
    note_ = "there is no thread view to carry marks from";
    return;
  }
  std::string markmove = program("markmove");
  if (markmove.empty())
    return;
  const CacheSet& set = log_->lists.set;
  ChildResult result =
      runTool(markmoveCommand(markmove, set.threadList, set.dataFile, set.headerList));
  // Reported before the reload, which redraws the message line and may put a note of its own in
  // place of this one.
  reportTool("markmove -M (thread marks into the header list)", result);
  reloadLog();
  // On success the header list is shown, as that is where the marks have gone. After a failure the
  // user stays in the view that still has them.
  if (result.status == 0)
    log_->view = ListKind::Header;
}

void Browser::ageLog() {
  std::string logfold = program("logfold");
  if (logfold.empty())
    return;
  // Used for the texts shown to the user; ageCommand gets the log's path alone.
  std::string archive = archiveFor(log_->lists.realPath);
  ChildResult preview = runTool(ageCommand(logfold, log_->lists.realPath, true));
  std::string question = "age " + baseName(log_->shownPath) + " into " + baseName(archive) +
                         " by the logfold configuration now?";
  // If the preview could not start, or refusedDryRun says that it was refused, the user is asked
  // without one. A preview that ran and failed for another reason stops the ageing below.
  if (preview.started && !refusedDryRun(preview.status, preview.err)) {
    std::string said = converter_.convertToolOutput(preview.out + preview.err);
    screen_.showText("logfold --dry-run: what ageing would do (q to go on)",
                     said.empty() ? std::string("(it printed nothing)") : said);
    if (preview.status != 0) {
      note_ =
          "logfold --dry-run failed (status " + std::to_string(preview.status) + "); nothing aged";
      return;
    }
  }
  if (!screen_.confirm(question))
    return;
  // The same command as the preview apart from its last argument, which is now false and asks for
  // the real run.
  ChildResult result = runTool(ageCommand(logfold, log_->lists.realPath, false));
  reportTool("logfold (ageing into " + baseName(archive) + ")", result);
  if (!reloadLog()) {
    // Nothing left to show (the log is gone, say): both lists empty, q goes back.
    log_->header.entries.clear();
    log_->thread.entries.clear();
  }
}

void Browser::search(bool askPattern) {
  if (askPattern) {
    std::optional<std::string> asked = screen_.ask("search: ", "");
    if (!asked)
      return;
    pattern_ = *asked;
  }
  std::size_t count = currentIndex().entries.size();
  // Goes round once from the line after the cursor and tries the cursor's own line last. With 10
  // entries and the cursor on 7, a hit on entry 2 is found at step 5, as (7 + 5) % 10 is 2.
  for (std::size_t step = 1; step <= count; ++step) {
    std::size_t at = (cursor() + step) % count;
    if (containsIgnoringCase(entryText(at), pattern_)) {
      // Compared before the cursor is moved, because the test needs the old position. A hit on the
      // cursor's own line also counts as having gone round.
      note_ = at <= cursor() ? "search went on from the top" : "";
      cursor() = at;
      return;
    }
  }
  note_ = "not found: " + pattern_;
}

bool Browser::listKey(const Screen::Key& key) {
  note_.clear();
  // Taken before the key is carried out, so it is the length of the list that the user saw.
  std::size_t count = currentIndex().entries.size();
  if (isKeyCode(key, KEY_RESIZE))
    return true;
  // Movement keys come first. The letters j, k, b, g and G and the space are therefore not
  // available for commands while the list has entries.
  if (moveCursor(key, count, screen_.bodyRows(), cursor()))
    return true;
  if (isChar(key, 'q') || isKeyCode(key, KEY_LEFT) || isChar(key, 'h'))
    return false;
  if (isChar(key, '?')) {
    screen_.showText("mesview: keys", helpText());
  } else if (isChar(key, 't')) {
    if (log_->thread.entries.empty()) {
      note_ = "no thread view for this log (threadix made none)";
    } else {
      // Stay on the same message.
      std::size_t at = cursor();
      bool toThread = log_->view == ListKind::Header;
      // The message's index is read before the view changes, since currentIndex() and cursor()
      // mean the other list afterwards.
      std::uint32_t index = count > 0 ? currentIndex().entries[at].headerIndex : 0;
      log_->view = toThread ? ListKind::Thread : ListKind::Header;
      const std::vector<std::size_t>& map = toThread ? log_->threadAt : log_->headerAt;
      // A message missing from the other list leaves that view's cursor where it last stood.
      if (count > 0 && index < map.size() && map[index] != SIZE_MAX)
        cursor() = map[index];
    }
  } else if (isChar(key, 'R')) {
    reloadLog();
  } else if (count == 0) {
    // Keys further down work on the entry at the cursor and need at least one. After a log is gone
    // both lists are empty, and this branch keeps those keys from reaching an entry that does not
    // exist.
    note_ = "no messages in this list";
  } else if (isEnter(key) || isKeyCode(key, KEY_RIGHT) || isChar(key, 'l')) {
    readMessage();
  } else if (isChar(key, 'c') || isChar(key, 'd')) {
    // The key is c or d, while the lists hold the capital letter.
    toggleMark(cursor(), static_cast<char>(platform::upperAscii(key.code)));
    // Moves on one line so that c or d pressed repeatedly marks consecutive messages; on the last
    // line the cursor stays.
    cursor() = std::min(cursor() + 1, count - 1);
  } else if (isChar(key, 'C') || isChar(key, 'D')) {
    markThread(cursor(), static_cast<char>(key.code));
  } else if (isChar(key, 's') || isChar(key, 'S')) {
    saveMarked(isChar(key, 'S'));
  } else if (isChar(key, 'x')) {
    removeMarked();
  } else if (isChar(key, 'M')) {
    carryMarks();
  } else if (isChar(key, 'A')) {
    ageLog();
  } else if (isChar(key, '/') || isChar(key, 'n')) {
    search(isChar(key, '/'));
  }
  return log_ != nullptr;
}

// ----- pager -----

bool Browser::loadPager(Pager& pager) {
  ListEntry& entry = currentIndex().entries[cursor()];
  // Needs a list with an entry at the cursor. The heading is set before the log is opened, so it
  // is there even when the message cannot be read.
  pager.heading = entryText(cursor());
  pager.lines.clear();
  pager.top = 0;
  platform::File logFile;
  if (!logFile.open(log_->lists.realPath, platform::OpenMode::Read)) {
    // Errors become the pager's text. The callers can thus ignore the result and still show the
    // user what went wrong.
    pager.lines.push_back(log_->lists.realPath + ": cannot be opened");
    return false;
  }
  // The range comes from the list and the bytes from the log as it is now. If they do not agree,
  // the error text advises pressing R, which makes the lists fit again.
  MessageBytes message = readMessageRange(logFile, entry.start, entry.end);
  if (message.error != RangeError::none) {
    pager.lines.push_back(std::string(describeRangeError(message.error)) +
                          " (press R in the list)");
    return false;
  }
  // The text is converted first and wrapped afterwards, since wrapping goes by the width of the
  // converted characters. The pieces fit the present screen width, so a resize needs the whole
  // load again.
  for (const std::string& line : screenLines(converter_.convert(message.bytes))) {
    for (std::string& piece : wrapToWidth(line, screen_.columns()))
      pager.lines.push_back(std::move(piece));
  }
  if (message.truncated)
    pager.lines.push_back("(the message is longer; only its first part is shown)");
  return true;
}

std::optional<std::size_t> Browser::threadNeighbour(int direction) {
  // In thread order, within the message's own thread.
  const std::vector<ListEntry>& threadEntries = log_->thread.entries;
  std::size_t at = cursor();
  if (log_->view == ListKind::Header) {
    std::uint32_t index = log_->header.entries[at].headerIndex;
    // In the header view the position is first translated into the thread list. Without an entry
    // there, as when the log has no thread list, there is no neighbour.
    if (index >= log_->threadAt.size() || log_->threadAt[index] == SIZE_MAX)
      return std::nullopt;
    at = log_->threadAt[index];
  }
  std::size_t next = at;
  if (direction > 0) {
    // Level 0 begins a thread, so the step forward stops before one. With levels 0, 1, 2, 0 the
    // entry at 2 has no later neighbour, although entry 3 exists.
    if (at + 1 >= threadEntries.size() || threadEntries[at + 1].level == 0)
      return std::nullopt;
    next = at + 1;
  } else {
    // The first message of a thread has level 0, and what stands before it belongs to another
    // thread.
    if (at == 0 || threadEntries[at].level == 0)
      return std::nullopt;
    next = at - 1;
  }
  if (log_->view == ListKind::Thread)
    return next;
  std::uint32_t index = threadEntries[next].headerIndex;
  // The neighbour was found in the thread list; the caller needs its position in the header list,
  // which may not hold it.
  if (index >= log_->headerAt.size() || log_->headerAt[index] == SIZE_MAX)
    return std::nullopt;
  return log_->headerAt[index];
}

void Browser::pagerSearch(Pager& pager, bool askPattern) {
  if (askPattern) {
    std::optional<std::string> asked = screen_.ask("search: ", "");
    if (!asked)
      return;
    pattern_ = *asked;
  }
  // Begins below the top line, so that n moves on from a hit, which pagerSearch puts at the top.
  // It does not go round to the beginning.
  for (std::size_t at = pager.top + 1; at < pager.lines.size(); ++at) {
    if (containsIgnoringCase(pager.lines[at], pattern_)) {
      pager.top = at;
      return;
    }
  }
  note_ = "not found below: " + pattern_;
}

bool Browser::pagerKey(Pager& pager, const Screen::Key& key) {
  note_.clear();
  // As in the lists, a page keeps one line of the old screen in view.
  auto page = static_cast<std::size_t>(screen_.bodyRows() > 2 ? screen_.bodyRows() - 1 : 1);
  std::size_t last = pager.lines.empty() ? 0 : pager.lines.size() - 1;
  std::size_t count = currentIndex().entries.size();
  if (isChar(key, 'q') || isChar(key, 'i') || isKeyCode(key, KEY_LEFT))
    return false;
  if (isKeyCode(key, KEY_RESIZE)) {
    // The lines were cut for the old width. loadPager cuts them again and goes back to the top of
    // the message.
    loadPager(pager);
  } else if (isKeyCode(key, KEY_DOWN) || isChar(key, 'j') || isEnter(key)) {
    pager.top = std::min(pager.top + 1, last);
  } else if (isKeyCode(key, KEY_UP) || isChar(key, 'k')) {
    pager.top = pager.top > 0 ? pager.top - 1 : 0;
  } else if (isKeyCode(key, KEY_NPAGE) || isChar(key, ' ')) {
    // With 50 lines and a page of 20, Space at top 30 reaches 50, past the last index 49, and
    // opens the next message. PgDn, and Space in the last message, stop at the last line instead.
    if (pager.top + page > last && isChar(key, ' ') && cursor() + 1 < count) {
      ++cursor();  // Space at the end goes on to the next message
      loadPager(pager);
    } else {
      pager.top = std::min(pager.top + page, last);
    }
  } else if (isKeyCode(key, KEY_PPAGE) || isChar(key, 'b')) {
    pager.top = pager.top > page ? pager.top - page : 0;
  } else if (isChar(key, 'g') || isKeyCode(key, KEY_HOME)) {
    pager.top = 0;
  } else if (isChar(key, 'G') || isKeyCode(key, KEY_END)) {
    // Puts the last page on the screen: with last 49 and a page of 20, top becomes 30. A message
    // that fits on one page stays at 0.
    pager.top = last > page ? last - page + 1 : 0;
  } else if (isChar(key, '>') || isChar(key, '.') || isKeyCode(key, KEY_RIGHT)) {
    if (cursor() + 1 < count) {
      // Moves the list's own cursor, so on going back the list stands on the message read last.
      ++cursor();
      loadPager(pager);
    } else {
      note_ = "this is the last message";
    }
  } else if (isChar(key, '<') || isChar(key, ',')) {
    if (cursor() > 0) {
      --cursor();
      loadPager(pager);
    } else {
      note_ = "this is the first message";
    }
  } else if (isChar(key, ')') || isChar(key, '(')) {
    std::optional<std::size_t> next = threadNeighbour(isChar(key, ')') ? 1 : -1);
    if (next) {
      // threadNeighbour gives a position in the current view, so it can be stored in cursor() as
      // it is.
      cursor() = *next;
      loadPager(pager);
    } else {
      note_ = isChar(key, ')') ? "no later message in this thread"
                               : "no earlier message in this thread";
    }
  } else if (isChar(key, 'c') || isChar(key, 'd')) {
    toggleMark(cursor(), static_cast<char>(platform::upperAscii(key.code)));
    // Just the heading is made again, not the whole message, so the reading position is kept.
    // Unlike in the list, the cursor stays on the message.
    pager.heading = entryText(cursor());
  } else if (isChar(key, '/') || isChar(key, 'n')) {
    pagerSearch(pager, isChar(key, '/'));
  } else if (isChar(key, '?')) {
    screen_.showText("mesview: keys", helpText());
  }
  return true;
}

void Browser::readMessage() {
  Pager pager;
  loadPager(pager);
  for (;;) {
    screen_.clear();
    screen_.title(pager.heading);
    for (int row = 0; row < screen_.bodyRows(); ++row) {
      std::size_t at = pager.top + static_cast<std::size_t>(row);
      if (at >= pager.lines.size())
        break;
      screen_.line(row + 1, pager.lines[at]);
    }
    std::size_t shownLast =
        std::min(pager.lines.size(), pager.top + static_cast<std::size_t>(screen_.bodyRows()));
    std::string where = "message " + std::to_string(cursor() + 1) + "/" +
                        std::to_string(currentIndex().entries.size()) + "  lines " +
                        std::to_string(pager.lines.empty() ? 0 : pager.top + 1) + "-" +
                        std::to_string(shownLast) + "/" + std::to_string(pager.lines.size());
    // A note takes the place of the position for one drawing; pagerKey clears it with the next
    // key.
    screen_.message(note_.empty() ? where : note_);
    screen_.helpBar(kPagerHelp);
    screen_.show();
    if (!pagerKey(pager, screen_.readKey()))
      return;
  }
}

int Browser::run() {
  for (;;) {
    drawArea();
    Screen::Key key = screen_.readKey();
    // Cleared after the drawing and before the key is handled. A note from loading the first
    // directory is thus seen once, and one set by areaKey lasts until the next key.
    note_.clear();
    if (!areaKey(key))
      return kStatusSuccess;
  }
}

}  // namespace

const char* helpText() {
  return "mesview: a browser of message logs\n"
         "\n"
         "Everywhere\n"
         "  j k  Down Up      move one line        PgDn PgUp Space b  move one page\n"
         "  g G  Home End     first, last          /  search         n  next hit\n"
         "  ?                 this help            q  back (quit in the area list)\n"
         "\n"
         "Area list\n"
         "  Enter l Right     open the area or the log     h Left  the area above\n"
         "\n"
         "Header list and thread view of a log\n"
         "  Enter             read the message             t  header list <-> threads\n"
         "  c  d              mark the line C (copy) or D (leave out); again to clear\n"
         "  C  D              the same for the whole thread under the line\n"
         "  s                 append the messages marked C to a file (mescopy -CN, -CT)\n"
         "  S                 the same with all their replies (thread view, mescopy -CC)\n"
         "  x                 write the log without the messages marked D (mescopy -D),\n"
         "                    after asking\n"
         "  M                 carry the thread view's marks into the header list (markmove)\n"
         "  A                 age the log now into its .ALL archive (logfold and its\n"
         "                    configuration), after showing what it would do\n"
         "  R                 read the lists again\n"
         "\n"
         "Pager\n"
         "  j k Enter         scroll a line      Space b PgDn PgUp  scroll a page\n"
         "  > <  . ,          next, previous message of the list\n"
         "  )  (              next, previous message of the same thread\n"
         "  c  d              mark this message\n"
         "\n"
         "The marks are typed into the lists in the cache (~/.cache/mesview) as in an\n"
         "editor; the log is only ever changed by the suite's programs.\n";
}

int runBrowser(const std::string& directory) {
  // Resolved first because the area list climbs by cutting the path at its last slash; "." would
  // lead straight to the root.
  std::string real = realDirectory(directory);
  if (real.empty() || !platform::isDirectory(real)) {
    // Reported before the Browser, and with it the Screen, is created.
    platform::reportFailure("mesview", directory, "no such directory");
    return kStatusFailed;
  }
  Browser browser(real);
  return browser.run();
}

}  // namespace mesview
