// Fuzzes the line copier over the MES File: the first bytes of the input give a few byte
// ranges, the rest is the file. Both actions run over it; with no range, action D must give
// the file as text mode reads and writes it, and it never gives more than that.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mescopy/message_copier.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace {

std::string workPath(const char* what) {
  return "/tmp/fuzz_mescopy_copier." + std::to_string(::getpid()) + "." + what;
}

// The file as the DOS text mode passes it through: up to a 0x1A byte, each lone LF as CR LF.
std::string textModeCopy(const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < file.size() && file[i] != '\x1A'; ++i) {
    if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r'))
      out += '\r';
    out += file[i];
  }
  return out;
}

std::string run(const std::string& inPath, const std::vector<mescopy::SelectionEntry>& table,
                bool copy, std::size_t capacity) {
  std::string outPath = workPath("out");
  platform::File in, out;
  in.open(inPath, platform::OpenMode::Read);
  out.open(outPath, platform::OpenMode::CreateTruncate);
  {
    mescopy::MesReader reader(in, capacity);
    platform::BufferedWriter writer(out, 64);
    if (copy)
      mescopy::copyEntries(reader, writer, table);
    else
      mescopy::copyAllBut(reader, writer, table);
    writer.flush();
  }
  out.close();
  std::string result;
  platform::File back;
  back.open(outPath, platform::OpenMode::Read);
  unsigned char buffer[4096];
  for (std::int64_t got; (got = back.read(buffer)) > 0;)
    result.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  std::size_t ranges = data[0] % 5;
  if (size < 1 + ranges * 2)
    return 0;
  std::vector<mescopy::SelectionEntry> table;
  for (std::size_t i = 0; i < ranges; ++i) table.push_back({data[1 + 2 * i], data[2 + 2 * i]});
  std::size_t skip = 1 + ranges * 2;
  std::string file(reinterpret_cast<const char*>(data) + skip, size - skip);
  std::string inPath = workPath("in");
  {
    platform::File in;
    in.open(inPath, platform::OpenMode::CreateTruncate);
    in.writeAll(file);
  }
  std::size_t capacity = 16 + data[0] % 48;
  run(inPath, table, true, capacity);
  std::string kept = run(inPath, table, false, capacity);
  if (table.empty() && kept != textModeCopy(file))
    __builtin_trap();
  // Leaving messages out never makes the file longer: no byte is read twice, and only a LF
  // right after a seek can gain a CR. (A seek reads on past a 0x1A byte, hence the condition.)
  if (file.find('\x1A') == std::string::npos && kept.size() > textModeCopy(file).size() + ranges)
    __builtin_trap();
  platform::removeFile(inPath);
  platform::removeFile(workPath("out"));
  return 0;
}
