// Header-list fixtures and a runner for the threadix tests.
#include "list_fixtures.h"

#include <cstdio>

namespace threadix_test {

// Builds header lists byte by byte, runs threadix on them, and builds the lines the tests expect
// back. Input and expectation share one scheme: message k starts at offset k * 100 and ends where
// message k + 1 starts, so `plainList`, `messageOffset` and `plainDataLine` must change together.
// `runThreadix` returns the outputs as raw text, which `splitLines` cuts into lines without CR LF,
// the form the expected lines have.
const std::string kInstructionLine =
    "\x20\x20\x81\x9a\x95\x5c\x8e\xa6\x82\xb5\x82\xbd\x82\xa2\x83\x81\x83\x62\x83\x5a\x81\x5b"
    "\x83\x57\x82\xf0\x8d\xb6\x83\x5f\x83\x75\x83\x8b\x83\x4e\x83\x8a\x83\x62\x83\x4e\x28\x96"
    "\x94\x82\xcd\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x88\xda\x93\xae\x2b\x50\x46\x33\x29\x82\xb5"
    "\x82\xc4\x82\xcb\x81\x9a\r\n";

namespace {

// `pattern` must hold exactly one `llu` conversion; the parameter type widens 32-bit arguments to
// match it. Results over 31 characters are cut.
std::string format(const char* pattern, unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Pads but never cuts, so a name longer than 16 bytes pushes the text after it to the right.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

// The mark stands directly between offset and number, where the default mark, a space, doubles as
// the separator.
std::string plainListLine(std::uint64_t offset, const Message& message) {
  std::string reply = message.reply != 0 ? format("%05llu", message.reply) : "     ";
  return format("%08llu", offset) + message.mark + format("%05llu", message.number) + " " + reply +
         " " + padded(message.name, 16) + " " + message.text + "\r\n";
}

std::string hLayoutListLine(std::uint64_t offset, const std::string& number3,
                            std::uint32_t reference, const std::string& monthDayTime,
                            const std::string& identifier, const std::string& text) {
  std::string ref = reference != 0 ? format("%03llu", reference) : "   ";
  // Five spaces stand for separator, three-digit reference and separator, so `monthDayTime` keeps
  // its column.
  if (reference == 0)
    return format("%08llu", offset) + " " + number3 + "     " + monthDayTime + " " + identifier +
           " " + text + "\r\n";
  return format("%08llu", offset) + " " + number3 + " " + ref + " " + monthDayTime + " " +
         identifier + " " + text + "\r\n";
}

std::string listFirstLine() {
  // "Ver 1.3 ★表示したいメッセージを左ダブルクリック(又はカーソル移動+PF3)してね★"
  return "Ver 1.3" + kInstructionLine.substr(1);
}

std::string listClosingLine(std::uint64_t offset) {
  std::string line = format("%08llu", offset) + " ";
  for (int i = 0; i < 35; ++i) line += "\x81\x7c";  // －
  return line + "\r\n";
}

std::string plainList(const std::vector<Message>& messages) {
  std::string list = listFirstLine();
  for (std::size_t k = 0; k < messages.size(); ++k) list += plainListLine(k * 100, messages[k]);
  // The closing offset is the end of the last message: three messages start at 0, 100 and 200, and
  // the list closes with 00000300.
  return list + listClosingLine(messages.size() * 100);
}

std::string messageOffset(std::size_t k) {
  return format("%08llu", k * 100);
}

std::string plainThreadLine(const std::string& cells, const Message& message, unsigned level) {
  std::string text = padded(message.name, 16) + " " + message.text;
  // The text loses two bytes per level, as the cells grow by two: 69 bytes at level 0, 63 at level
  // 3. The arithmetic is unsigned, so a level above 34 would wrap round and cut nothing.
  text = text.substr(0, 90 - 2 * level - 21);
  return std::string(1, message.mark) + cells + format("%05llu", message.number) + " " + text;
}

// Message 2 at level 1 gives "00000200 00000300 00002 001".
std::string plainDataLine(std::size_t k, unsigned level) {
  return messageOffset(k) + " " + messageOffset(k + 1) + " " + format("%05llu", k) + " " +
         format("%03llu", level);
}

ThreadixRun runThreadix(const std::string& list, const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("LIST.TXT"), list);
  // Argument order matters: switches, the three files, the work folder with its trailing "/", then
  // the thread number.
  std::vector<std::string> args = before;
  for (const char* name : {"LIST.TXT", "THREAD.TXT", "THREAD.DAT"}) args.push_back(dir.file(name));
  args.push_back(dir.path() + "/");
  args.insert(args.end(), after.begin(), after.end());
  ThreadixRun run;
  run.result = testsupport::runProgram(testsupport::programPath("threadix"), args);
  run.threadListExists = testsupport::fileExists(dir.file("THREAD.TXT"));
  run.dataFileExists = testsupport::fileExists(dir.file("THREAD.DAT"));
  run.threadList = testsupport::readFile(dir.file("THREAD.TXT"));
  run.dataFile = testsupport::readFile(dir.file("THREAD.DAT"));
  return run;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without CR LF is still kept, whereas a final CR LF adds no empty line after it.
    // Empty text gives no lines.
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace threadix_test
