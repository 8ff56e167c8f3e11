// The library's messages, as Shift-JIS bytes.
#include "tabulo32/messages.h"

#include <string>

#include "platform/failure_report.h"
#include "platform/system.h"

namespace tabulo32 {

namespace {

// "\r\x1bT\a": returns the host's cursor to the line start and rings the bell.
constexpr std::string_view kPrefix = "\r\x1bT\a";

std::string_view messageText(Message message) {
  switch (message) {
    case Message::notAnOption:
      // パラメータの形式が違います。
      return "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xcc\x8c\x60\x8e\xae\x82\xaa\x88\xe1"
             "\x82\xa2\x82\xdc\x82\xb7\x81\x42";
    case Message::unknownOption:
      // 未定義のパラメータです。
      return "\x96\xa2\x92\xe8\x8b\x60\x82\xcc\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xc5"
             "\x82\xb7\x81\x42";
    case Message::cannotOpenFile:
      // ファイルが開けません。
      return "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1"
             "\x81\x42";
  }
  return {};
}

// The name the plain-words lines begin with: the library's, which does not know its host.
constexpr std::string_view kLibraryName = "tabulo32";

// パラメータに誤りがありあます。:-t
constexpr std::string_view kBadTypeText =
    "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xc9\x8c\xeb\x82\xe8\x82\xaa\x82\xa0\x82\xe8"
    "\x82\xa0\x82\xdc\x82\xb7\x81\x42:-t";

}  // namespace

void reportMessage(Message message, std::string_view argument) {
  std::string line;
  line.reserve(kPrefix.size() + 32 + argument.size());
  line.append(kPrefix);
  line.append(messageText(message));
  line.append(": ");
  line.append(argument);
  line.push_back('\r');
  // A console that cannot take the message leaves nothing else to tell.
  (void)platform::writeStandardError(line);
}

void reportFileFailure(platform::GuardError error, const std::string& path, int systemError) {
  platform::reportGuardError(kLibraryName, error, path, systemError);
}

void reportBadType(unsigned char typeLetter) {
  std::string line(kBadTypeText);
  line.push_back(static_cast<char>(typeLetter));
  line.push_back('\r');
  (void)platform::writeStandardError(line);
}

void reportPlainFailure(std::string_view subject, std::string_view reason) {
  platform::reportFailure(kLibraryName, subject, reason);
}

void reportSystemFailure(std::string_view path, int systemError) {
  platform::reportSystemFailure(kLibraryName, path, systemError);
}

}  // namespace tabulo32
