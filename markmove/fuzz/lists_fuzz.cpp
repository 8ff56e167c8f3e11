// Fuzzes the readers of the source list, the source data and the target list: the input is
// split at zero bytes into the three files. The file reader must give the lines and bytes
// that text mode gives; then the marks are carried over in both modes, and the output must
// have the target's lines, each changed at most in its mark column and never in its line end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markmove/list_marker.h"
#include "markmove/mark_table.h"
#include "markmove/source_reader.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace {

// The text as text mode reads it: CR LF as LF, up to a 0x1A byte.
std::string textMode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '\x1A'; ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    out += text[i];
  }
  return out;
}

markmove::NextLine linesOf(const std::string& text, std::size_t& at) {
  return [&text, &at](std::string& line) {
    line.clear();
    while (at < text.size()) {
      line += text[at++];
      if (line.back() == '\n')
        break;
    }
    return !line.empty();
  };
}

std::string_view part(std::string_view& rest) {
  std::size_t zero = rest.find('\0');
  std::string_view piece = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  return piece;
}

// What the file reader gives for `text`: its lines, and the bytes of its lines one by one.
void readThroughFile(std::string_view text, std::size_t capacity, std::string& lines,
                     std::string& bytes) {
  std::string path = "/tmp/fuzz_markmove_lists." + std::to_string(::getpid());
  {
    platform::File out;
    out.open(path, platform::OpenMode::CreateTruncate);
    out.writeAll(text);
  }
  platform::File in;
  in.open(path, platform::OpenMode::Read);
  platform::TextLineReader byLine(in, capacity);
  for (std::string line; byLine.next(line);) lines += line;
  in.seek(0, platform::SeekFrom::Start);
  platform::TextLineReader lineBytes(in, capacity);
  markmove::LineBytes byByte(lineBytes);
  for (int byte; (byte = byByte.next()) >= 0;) bytes += static_cast<char>(byte);
  platform::removeFile(path);
}

void checkReader(std::string_view text, std::size_t capacity) {
  std::string lines, bytes;
  readThroughFile(text, capacity, lines, bytes);
  if (lines != textMode(text) || bytes != lines)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  checkReader(rest, 16 + size % 19);
  std::string source = textMode(part(rest));
  std::string sourceData = textMode(part(rest));
  std::string target = textMode(rest);

  std::vector<markmove::MarkEntry> table;
  std::size_t sourceAt = 0, dataAt = 0;
  markmove::readMarkTable(
      linesOf(source, sourceAt),
      [&sourceData, &dataAt] {
        return dataAt < sourceData.size() ? static_cast<unsigned char>(sourceData[dataAt++]) : -1;
      },
      table);
  markmove::sortMarkTable(table);
  for (markmove::Mode mode : {markmove::Mode::HeaderList, markmove::Mode::ColumnZero}) {
    markmove::TargetLayout layout = markmove::layoutOf(mode);
    std::vector<std::string> in, out;
    std::size_t targetAt = 0;
    for (std::string line; linesOf(target, targetAt)(line);) in.push_back(line);
    targetAt = 0;
    markmove::markList(
        linesOf(target, targetAt),
        [&out](std::string_view line) {
          out.emplace_back(line);
          return true;
        },
        table, layout);
    if (in.size() != out.size())
      __builtin_trap();
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i].size() != out[i].size())
        __builtin_trap();
      if ((in[i].back() == '\n' || in[i].back() == '\r') && in[i].back() != out[i].back())
        __builtin_trap();  // a line end is never replaced
      std::size_t markColumn = markmove::markColumnOf(in[i], layout);
      for (std::size_t k = 0; k < in[i].size(); ++k)
        if (k != markColumn && in[i][k] != out[i][k])
          __builtin_trap();
      if (i == 0 && in[0] != out[0])
        __builtin_trap();  // the first line is copied unchanged
    }
  }
  return 0;
}
