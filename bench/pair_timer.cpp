// pair_timer: times two commands in turn, A B A B ..., and prints the medians of their wall
// times, the median of the pair-by-pair ratios A/B, and each command's peak resident memory.
// Pairing keeps the ratio meaningful on a shared machine whose speed drifts during a run.
//
//   pair_timer [-n RUNS] [-w WARMUP] [--setup-a CMD] [--setup-b CMD] -- A ... [::: B ...]
//
// A and B are each either one string (split into words as a shell would, single and double
// quotes honoured) or, when the string holds shell syntax (redirections, pipes, &&, $ ...),
// run by /bin/sh -c. A plain command is started directly, so no shell start-up is timed.
// The setup commands run by /bin/sh -c before every timed run of their command and are not
// timed (a fresh copy of a log that the command rewrites, say). Standard input is /dev/null,
// standard output and error go to /dev/null. Without "::: B" only A is timed.
//
// Output, one line of fields separated by spaces (seconds and KiB; "-" where B is absent):
//   A_median B_median ratio_median A_peak B_peak A_min A_max B_min B_max A_sys B_sys A_status B_status
// A status is the last non-zero exit status seen (or 0), so a failing command shows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Command {
  std::string text;
  std::vector<std::string> words;  // empty when the text goes to /bin/sh -c
  std::string setup;
};

struct RunResult {
  double wallSeconds = 0;
  double systemSeconds = 0;
  long peakKib = 0;
  int status = 0;
};

bool holdsShellSyntax(const std::string& text) {
  bool inSingle = false, inDouble = false;
  for (char c : text) {
    if (c == '\'' && !inDouble) inSingle = !inSingle;
    else if (c == '"' && !inSingle) inDouble = !inDouble;
    else if (!inSingle && !inDouble && std::strchr("|&;<>()$`*?[#~=\\", c) != nullptr) return true;
    else if (inDouble && std::strchr("$`\\", c) != nullptr) return true;
  }
  return false;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, inSingle = false, inDouble = false;
  for (char c : text) {
    if (c == '\'' && !inDouble) { inSingle = !inSingle; inWord = true; continue; }
    if (c == '"' && !inSingle) { inDouble = !inDouble; inWord = true; continue; }
    if ((c == ' ' || c == '\t' || c == '\n') && !inSingle && !inDouble) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    word += c;
    inWord = true;
  }
  if (inWord) words.push_back(word);
  return words;
}

Command makeCommand(const std::string& text, const std::string& setup) {
  Command command{text, {}, setup};
  if (!holdsShellSyntax(text)) command.words = splitWords(text);
  return command;
}

double nowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void redirectToNull() {
  int in = open("/dev/null", O_RDONLY);
  int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
}

void runShellUntimed(const std::string& text) {
  if (text.empty()) return;
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pair_timer: setup failed: %s\n", text.c_str());
    std::exit(1);
  }
}

RunResult runTimed(const Command& command) {
  runShellUntimed(command.setup);
  std::vector<char*> argv;
  std::string shell = "/bin/sh", dashC = "-c", text = command.text;
  if (command.words.empty()) {
    argv = {shell.data(), dashC.data(), text.data()};
  } else {
    for (const std::string& word : command.words) argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  double start = nowSeconds();
  pid_t child = fork();
  if (child == 0) {
    redirectToNull();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  RunResult result;
  result.wallSeconds = nowSeconds() - start;
  result.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
  result.peakKib = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
  std::vector<double> wall, system;
  long peakKib = 0;
  int status = 0;
  void add(const RunResult& run) {
    wall.push_back(run.wallSeconds);
    system.push_back(run.systemSeconds);
    peakKib = std::max(peakKib, run.peakKib);
    if (run.status != 0) status = run.status;
  }
};

int usage() {
  std::fprintf(stderr,
               "usage: pair_timer [-n RUNS] [-w WARMUP] [--setup-a CMD] [--setup-b CMD] -- A [::: B]\n");
  return 2;
}

std::string joinWords(char** first, char** last) {
  std::string text;
  for (char** word = first; word != last; ++word) {
    if (!text.empty()) text += ' ';
    text += *word;
  }
  return text;
}

void printSeries(const Series& a, const Series* b) {
  double aMedian = median(a.wall);
  if (b == nullptr) {
    std::printf("%.4f - - %ld - %.4f %.4f - - %.4f - %d -\n", aMedian, a.peakKib,
                *std::min_element(a.wall.begin(), a.wall.end()),
                *std::max_element(a.wall.begin(), a.wall.end()), median(a.system), a.status);
    return;
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < a.wall.size(); ++i) ratios.push_back(a.wall[i] / b->wall[i]);
  std::printf("%.4f %.4f %.3f %ld %ld %.4f %.4f %.4f %.4f %.4f %.4f %d %d\n", aMedian,
              median(b->wall), median(ratios), a.peakKib, b->peakKib,
              *std::min_element(a.wall.begin(), a.wall.end()),
              *std::max_element(a.wall.begin(), a.wall.end()),
              *std::min_element(b->wall.begin(), b->wall.end()),
              *std::max_element(b->wall.begin(), b->wall.end()), median(a.system),
              median(b->system), a.status, b->status);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, warmups = 1;
  std::string setupA, setupB;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (i + 1 >= argc) return usage();
    if (std::strcmp(argv[i], "-n") == 0) runs = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-w") == 0) warmups = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--setup-a") == 0) setupA = argv[++i];
    else if (std::strcmp(argv[i], "--setup-b") == 0) setupB = argv[++i];
    else return usage();
  }
  if (i >= argc || runs < 1 || warmups < 0) return usage();
  char** first = argv + i + 1;
  char** end = argv + argc;
  char** separator = std::find_if(first, end, [](const char* word) { return std::strcmp(word, ":::") == 0; });
  if (separator == first) return usage();
  Command a = makeCommand(joinWords(first, separator), setupA);
  bool paired = separator != end;
  Command b = paired ? makeCommand(joinWords(separator + 1, end), setupB) : Command{};
  if (paired && separator + 1 == end) return usage();
  for (int w = 0; w < warmups; ++w) {
    runTimed(a);
    if (paired) runTimed(b);
  }
  Series seriesA, seriesB;
  for (int r = 0; r < runs; ++r) {
    seriesA.add(runTimed(a));
    if (paired) seriesB.add(runTimed(b));
  }
  printSeries(seriesA, paired ? &seriesB : nullptr);
  return 0;
}
