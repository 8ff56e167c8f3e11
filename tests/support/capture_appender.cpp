// Plays a terminal program capturing an area into a log while a tool works on it.
//
//   capture_appender MODE LOG MESSAGE_FILE COUNT PAUSE_US
//
// MODE reopen: each message is appended in its own open, write, close (a capture in bursts);
// MODE hold: the log is opened once, every message appended, closed at the end (a terminal
// program that keeps the log open). Each message is MESSAGE_FILE's bytes with every "@@@@@"
// replaced by its five-digit sequence number, from 00001. Exits 0 once every message is written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

std::string numbered(std::string text, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", number);
  for (std::size_t at = text.find("@@@@@"); at != std::string::npos; at = text.find("@@@@@", at))
    text.replace(at, 5, digits);
  return text;
}

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

int openLog(const char* path) {
  return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: capture_appender reopen|hold LOG MESSAGE_FILE COUNT PAUSE_US\n", stderr);
    return 2;
  }
  std::string_view mode = argv[1];
  std::ifstream in(argv[3], std::ios::binary);
  std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int count = std::atoi(argv[4]);
  useconds_t pause = static_cast<useconds_t>(std::atol(argv[5]));
  bool hold = mode == "hold";
  int held = hold ? openLog(argv[2]) : -1;
  if (hold && held < 0)
    return 1;
  for (int number = 1; number <= count; ++number) {
    int log = hold ? held : openLog(argv[2]);
    if (log < 0 || !writeAll(log, numbered(message, number)))
      return 1;
    if (!hold)
      ::close(log);
    ::usleep(pause);
  }
  return hold && ::close(held) != 0 ? 1 : 0;
}
