// Passage extraction into ".NPB" files, and their safe names.
#include "ageoff/passages.h"

#include <string_view>

#include "platform/filesystem.h"

namespace ageoff {

namespace {

bool isUnsafeNameByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f || byte == '/' || byte == '\\';
}

std::string safeKeyText(const MessageKey& key) {
  std::string text(reinterpret_cast<const char*>(key.bytes.data()), key.length);
  for (char& byte : text) {
    if (isUnsafeNameByte(static_cast<unsigned char>(byte)))
      byte = kNameReplacement;
  }
  // Any run of two or more dots goes, so that no part of a name can read as "..", also not
  // with the dot of ".NPB" that follows the key.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '.' && text[i + 1] == '.') {
      text[i] = kNameReplacement;
      text[i + 1] = kNameReplacement;
    }
  }
  if (!text.empty() && text.back() == '.')
    text.back() = kNameReplacement;
  return text;
}

std::string_view textOf(std::span<const unsigned char> line) {
  return {reinterpret_cast<const char*>(line.data()), line.size()};
}

void abandonPassage(PassageState& state) {
  state.file.close();
  platform::removeFile(state.path);
  state.open = false;
  state.writeFailed = true;
  state.failedPath = state.path;
}

bool openPassage(PassageState& state, std::int64_t blockNumber, const MessageKey& key) {
  std::string path = state.archiveDirectory + passageFileName(blockNumber, key);
  // CreateNew fails on an existing name: an earlier passage file is never touched.
  if (!state.file.open(path, platform::OpenMode::CreateNew))
    return false;
  state.path = path;
  state.open = true;
  return true;
}

void closePassage(PassageState& state) {
  if (!state.file.close()) {
    abandonPassage(state);
    return;
  }
  state.open = false;
}

}  // namespace

std::string passageFileName(std::int64_t blockNumber, const MessageKey& key) {
  std::int64_t number = ((blockNumber % 256) + 256) % 256;
  return std::to_string(number) + safeKeyText(key) + ".NPB";
}

void extractPassage(PassageState& state, std::span<const unsigned char> line,
                    std::int64_t blockNumber, const MessageKey& key) {
  if (state.writeFailed)
    return;
  std::string_view text = textOf(line);
  std::size_t textStart = 0;
  if (!state.open) {
    std::size_t marker = text.find(kPassageStart);
    if (marker == std::string_view::npos || !openPassage(state, blockNumber, key))
      return;
    textStart = marker + kPassageStart.size();
  }
  std::size_t end = text.find(kPassageEnd, textStart);
  std::string_view passage = text.substr(
      textStart, end == std::string_view::npos ? std::string_view::npos : end - textStart);
  if (!passage.empty() && !state.file.writeAll(passage)) {
    abandonPassage(state);
    return;
  }
  if (end != std::string_view::npos)
    closePassage(state);
}

void finishPassages(PassageState& state) {
  if (state.open)
    closePassage(state);
}

}  // namespace ageoff
