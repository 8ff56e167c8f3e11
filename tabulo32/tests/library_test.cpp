// The shared library as a host sees it: TABULO is its only export, found by name, and the
// settings stay in the loaded library from one call to the next.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "log_fixture.h"

namespace {

using namespace tabulo32test;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The names of the defined global and weak symbols of a 64-bit ELF file's dynamic table.
std::set<std::string> exportedSymbols(const std::string& bytes) {
  std::set<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr))
    return names;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, bytes.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof section);
    if (section.sh_type != SHT_DYNSYM)
      continue;
    Elf64_Shdr strings;
    std::memcpy(&strings, bytes.data() + header.e_shoff + section.sh_link * sizeof(Elf64_Shdr),
                sizeof strings);
    for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof symbol);
      int binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF ||
          (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
        continue;
      names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

using TabuloFunction = int (*)(const char*);

struct Library {
  void* handle = nullptr;
  TabuloFunction tabulo = nullptr;
  Library() {
    handle = dlopen(testsupport::libraryPath("libtabulo32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr)
      tabulo = reinterpret_cast<TabuloFunction>(dlsym(handle, "TABULO"));
  }
  ~Library() {
    if (handle != nullptr)
      dlclose(handle);
  }
};

TEST(Tabulo32Library, ExportsTabuloAndNothingElse) {
  std::string image = readFile(testsupport::libraryPath("libtabulo32.so"));
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(exportedSymbols(image), std::set<std::string>{"TABULO"});
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  EXPECT_NE(library.tabulo, nullptr);
  EXPECT_EQ(dlsym(library.handle, "_ZN8tabulo3213runTabuloCallERNS_12LibraryStateEPKc"), nullptr);
}

TEST(Tabulo32Library, SettingsStayInTheLoadedLibraryBetweenCalls) {
  Library library;
  ASSERT_NE(library.tabulo, nullptr);
  TempDir dir;
  LogBuilder log;
  std::uint64_t offsets[3];
  for (int i = 0; i < 3; ++i) {
    offsets[i] = log.add(hHeader("10" + std::to_string(i), "s"));
    log.add("x");
    log.add("y");
  }
  writeFile(dir.file("LOG"), log.bytes);
  writeFile(dir.file("Z"), std::string(2, '\0'));
  auto call = [&](const std::string& command) { return library.tabulo(command.c_str()); };
  ASSERT_EQ(call("-th -S101 -E101 -I" + dir.file("LOG") + " -O" + dir.file("L1")), 0);
  // Type, first and last number carry over; only the files are named again.
  ASSERT_EQ(call("-I" + dir.file("LOG") + " -O" + dir.file("L2")), 0);
  std::string expected = kFirstLine + offset8(offsets[1]) + " 101     01/02 12:34 ABC01234 s\r\n" +
                         closingLine(offsets[2]);
  EXPECT_EQ(readFile(dir.file("L1")), expected);
  EXPECT_EQ(readFile(dir.file("L2")), expected);
  // The keystream goes on from call to call until -U sets it again.
  ASSERT_EQ(call("-tp -U1 -I" + dir.file("Z") + " -O" + dir.file("P1")), 0);
  ASSERT_EQ(call("-I" + dir.file("Z") + " -O" + dir.file("P2")), 0);
  ASSERT_EQ(call("-U1 -I" + dir.file("Z") + " -O" + dir.file("P3")), 0);
  EXPECT_EQ(readFile(dir.file("P1")), "\xc6\x7e");
  EXPECT_EQ(readFile(dir.file("P2")), "\x81\x6b");
  EXPECT_EQ(readFile(dir.file("P3")), "\xc6\x7e");
  // A bad type letter is kept too, until it is set again.
  EXPECT_EQ(call("-tq"), 4);
  EXPECT_EQ(call(""), 4);
  EXPECT_EQ(call("-tm"), 0);
  EXPECT_EQ(library.tabulo(nullptr), 0);
}

// Whether a process may take the file's lock now: no run holds it.
bool lockIsFree(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool free = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  if (descriptor >= 0)
    ::close(descriptor);
  return free;
}

// The output is the host's to read as soon as the call returns: written whole, with no lock
// and no work file left. Files belong to one call: a later call that names no output leaves
// it alone, and one that names it again replaces it.
TEST(Tabulo32Library, EachCallFinishesItsOutputAndHoldsNothingAfterwards) {
  Library library;
  ASSERT_NE(library.tabulo, nullptr);
  TempDir dir;
  auto call = [&](const std::string& command) { return library.tabulo(command.c_str()); };
  std::string first = threeDigitHeader("001", "N", "S") + "\r\n" + dateLine() + "\r\n";
  std::string second = first + threeDigitHeader("002", "M", "T") + "\r\n" + dateLine() + "\r\n";
  writeFile(dir.file("LOG1"), first);
  writeFile(dir.file("LOG2"), second);
  std::string firstList =
      kFirstLine + "00000000 00001       N                S\r\n" + closingLine(first.size());
  ASSERT_EQ(call("-tm -I" + dir.file("LOG1") + " -O" + dir.file("OUT")), 0);
  EXPECT_EQ(readFile(dir.file("OUT")), firstList);
  EXPECT_TRUE(lockIsFree(dir.file("OUT")));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"LOG1", "LOG2", "OUT"}));
  ASSERT_EQ(call("-I" + dir.file("LOG2")), 0);
  EXPECT_EQ(readFile(dir.file("OUT")), firstList);
  ASSERT_EQ(call("-I" + dir.file("LOG2") + " -O" + dir.file("OUT")), 0);
  EXPECT_EQ(readFile(dir.file("OUT")),
            kFirstLine + "00000000 00001       N                S\r\n" + offset8(first.size()) +
                " 00002       M                T\r\n" + closingLine(second.size()));
  EXPECT_TRUE(lockIsFree(dir.file("OUT")));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"LOG1", "LOG2", "OUT"}));
}

}  // namespace
