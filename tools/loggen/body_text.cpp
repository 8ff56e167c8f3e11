// Body text. Every line begins with a Shift-JIS lead byte, an ASCII letter or "#" (a reply
// reference of the h layout), never with a space or a digit, so that no body line is read as a
// message start, a header or a date line by any of the tools.
#include "body_text.h"

#include "layouts.h"
#include "prng.h"
#include "sjis_text.h"

namespace loggen {

namespace {

constexpr std::size_t kPhraseCount = kJapanesePhrases.size() + kAsciiPhrases.size();

std::string_view phraseAt(std::uint64_t choice, bool& ascii) {
  const std::size_t index = choice % kPhraseCount;
  ascii = index >= kJapanesePhrases.size();
  return ascii ? kAsciiPhrases[index - kJapanesePhrases.size()] : kJapanesePhrases[index];
}

std::string_view japanesePhraseAt(std::uint64_t choice) {
  return kJapanesePhrases[choice % kJapanesePhrases.size()];
}

std::string composeLine(std::uint64_t state) {
  std::string line;
  const std::uint64_t phrases = 1 + splitmix64(state) % 3;
  bool previousAscii = false;
  for (std::uint64_t i = 0; i < phrases; ++i) {
    bool ascii = false;
    const std::string_view phrase = phraseAt(splitmix64(state), ascii);
    if (i > 0 && (ascii || previousAscii))
      line.push_back(' ');
    line += phrase;
    previousAscii = ascii;
  }
  return line;
}

// Appends Japanese phrases until the line holds exactly length bytes; a double-byte character
// that would not fit whole is replaced by "." fill.
void extendToLength(std::string& line, std::size_t length, std::uint64_t state) {
  while (line.size() < length) {
    const std::string_view phrase = japanesePhraseAt(splitmix64(state));
    const std::size_t room = length - line.size();
    if (phrase.size() <= room) {
      line += phrase;
      continue;
    }
    line += phrase.substr(0, sjisPrefixLength(phrase, room));
    line.append(length - line.size(), '.');
  }
}

void addPassage(const MessageSpec& message, std::vector<std::string>& lines, std::uint64_t state) {
  const std::string_view text = japanesePhraseAt(splitmix64(state));
  if (message.passageOverLines && lines.size() >= 2) {
    lines.front() += kPassageStart;
    lines.back() = std::string(text) + std::string(kPassageEnd) + lines.back();
    return;
  }
  std::string& line = lines.front();
  std::string marked = std::string(japanesePhraseAt(splitmix64(state)));
  marked += kPassageStart;
  marked += text;
  marked += kPassageEnd;
  line = marked + line;
}

std::string replyReference(std::uint32_t number) {
  std::string reference = "#";
  reference += std::to_string(number);
  reference.push_back(' ');
  return reference;
}

}  // namespace

void buildBody(const GenOptions& options, const MessageSpec& message,
               std::vector<std::string>& lines) {
  lines.clear();
  const std::uint64_t base = keyedHash(options.seed, Purpose::body, message.position);
  for (std::uint32_t i = 0; i < options.bodyLines; ++i) {
    lines.push_back(composeLine(base + i * 0x632BE59BD9B4E019ULL));
  }
  if (lines.empty())
    return;
  if (message.passage)
    addPassage(message, lines, base ^ 0x5851F42D4C957F2DULL);
  if (message.reply && message.replyInBody) {
    lines.front() = replyReference(message.replyTo) + lines.front();
  }
  if (message.copy)
    lines.back() += kRecaptureMark;
  if (message.longLine) {
    extendToLength(lines[lines.size() / 2], options.longLineBytes, base ^ 0x14057B7EF767814FULL);
  }
}

}  // namespace loggen
