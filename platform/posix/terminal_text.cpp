// POSIX side of the terminal conversion: isatty, the locale's character set (newlocale and
// nl_langinfo_l, so the program's own locale stays "C" and every other byte it prints is as
// before), iconv through TerminalConverter, and the end of an open line at exit.
//
// A library (libtabulo32.so) carries its own copy of this layer with every symbol hidden. So
// that its messages follow the decision of the program that loaded it, the program exports
// platform_terminal_write (the host links with --export-dynamic-symbol) and the library's
// followProgramTerminal() finds it with dlsym and sends its writes of descriptors 1 and 2
// there.
#include "platform/terminal_text.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/descriptor_writes.h"
#include "platform/posix/terminal_converter.h"
#include "platform/terminal_route.h"

extern "C" __attribute__((visibility("default"))) int platform_terminal_write(
    int descriptor, const unsigned char* bytes, std::size_t size);
extern "C" __attribute__((visibility("default"))) int platform_terminal_write_name(
    int descriptor, const unsigned char* bytes, std::size_t size);

namespace platform {

namespace {

using ProgramWrite = int (*)(int descriptor, const unsigned char* bytes, std::size_t size);

// The program's writers that a library sends its text and its file names to; null in a
// program.
ProgramWrite programWrite = nullptr;
ProgramWrite programWriteName = nullptr;

TerminalConverter converters[3];
bool converting[3] = {false, false, false};
// Standard output and standard error are the same terminal: a line one of them left open is
// ended before the other writes, so their texts never run into one line.
bool oneTerminal = false;

bool writeRaw(int descriptor, const unsigned char* bytes, std::size_t size) {
  return posix::writeEveryByte(descriptor, bytes, size);
}

bool writeToDescriptor(void* context, const unsigned char* bytes, std::size_t size) {
  return writeRaw(*static_cast<int*>(context), bytes, size);
}

int sinkDescriptors[3] = {0, 1, 2};

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty, as the C library takes it.
std::string localeNameOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return {};
}

// The character set of the user's locale. A locale the system does not have is taken at its
// word: "ja_JP.UTF-8" without its data still means a UTF-8 terminal.
std::string localeCodeset() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale != static_cast<locale_t>(0)) {
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
  }
  return std::string(codesetOfLocaleName(localeNameOfEnvironment()));
}

bool isSameFile(int first, int second) {
  struct stat a {};
  struct stat b {};
  return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

void finishTerminalStreams() {
  for (int descriptor = 1; descriptor <= 2; ++descriptor) {
    if (!converting[descriptor])
      continue;
    (void)converters[descriptor].finish();
    converting[descriptor] = false;
    terminal_route::routed[descriptor] = false;
    converters[descriptor].close();
  }
}

}  // namespace

void speakToTerminal() {
  bool terminal[3] = {false, ::isatty(1) == 1, ::isatty(2) == 1};
  if (!terminal[1] && !terminal[2])
    return;
  std::string codeset = localeCodeset();
  if (codeset.empty() || isShiftJisName(codeset))
    return;
  bool any = false;
  for (int descriptor = 1; descriptor <= 2; ++descriptor) {
    if (!terminal[descriptor] || converting[descriptor])
      continue;
    TerminalSink sink{&writeToDescriptor, &sinkDescriptors[descriptor]};
    if (!converters[descriptor].open(codeset.c_str(), sink))
      continue;
    converting[descriptor] = true;
    terminal_route::routed[descriptor] = true;
    any = true;
  }
  oneTerminal = converting[1] && converting[2] && isSameFile(1, 2);
  if (any)
    std::atexit(&finishTerminalStreams);
}

void followProgramTerminal() {
  if (programWrite != nullptr)
    return;
  void* found = ::dlsym(RTLD_DEFAULT, "platform_terminal_write");
  // Our own copy is the program's only when this layer is the program's: nothing to follow.
  if (found == nullptr || found == reinterpret_cast<void*>(&platform_terminal_write))
    return;
  programWrite = reinterpret_cast<ProgramWrite>(found);
  programWriteName =
      reinterpret_cast<ProgramWrite>(::dlsym(RTLD_DEFAULT, "platform_terminal_write_name"));
  terminal_route::routed[1] = true;
  terminal_route::routed[2] = true;
}

namespace terminal_route {

bool writeConverted(int descriptor, std::span<const unsigned char> bytes) {
  if (programWrite != nullptr)
    return programWrite(descriptor, bytes.data(), bytes.size()) != 0;
  if (converting[descriptor]) {
    int other = 3 - descriptor;
    if (oneTerminal && !bytes.empty() && converters[other].lineOpen())
      (void)converters[other].finish();
    return converters[descriptor].write(bytes);
  }
  return writeRaw(descriptor, bytes.data(), bytes.size());
}

bool writeVerbatim(int descriptor, std::span<const unsigned char> bytes) {
  if (programWrite != nullptr) {
    ProgramWrite write = programWriteName != nullptr ? programWriteName : programWrite;
    return write(descriptor, bytes.data(), bytes.size()) != 0;
  }
  if (converting[descriptor]) {
    int other = 3 - descriptor;
    if (oneTerminal && !bytes.empty() && converters[other].lineOpen())
      (void)converters[other].finish();
    return converters[descriptor].writeVerbatim(bytes);
  }
  return writeRaw(descriptor, bytes.data(), bytes.size());
}

}  // namespace terminal_route

}  // namespace platform

// What a library's followProgramTerminal() calls: the program's own write of descriptor 1 or 2,
// converted when the program converts that stream. 1 when written, 0 when not.
extern "C" int platform_terminal_write(int descriptor, const unsigned char* bytes,
                                       std::size_t size) {
  std::span<const unsigned char> text(bytes, size);
  if (descriptor != 1 && descriptor != 2)
    return 0;
  return platform::terminal_route::writeConverted(descriptor, text) ? 1 : 0;
}

// The same for a file name, written unconverted.
extern "C" int platform_terminal_write_name(int descriptor, const unsigned char* bytes,
                                            std::size_t size) {
  std::span<const unsigned char> text(bytes, size);
  if (descriptor != 1 && descriptor != 2)
    return 0;
  return platform::terminal_route::writeVerbatim(descriptor, text) ? 1 : 0;
}
