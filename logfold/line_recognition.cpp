// Layout, header and marker-line tests on the bytes of one line.
#include "logfold/line_recognition.h"

namespace {

using lines::identifierAt;
using lines::readNumber;
using lines::skipSpaces;

// "＞" and the notices, as the host sends them in Shift-JIS.
constexpr std::string_view kFullWidthPrompt = "\x81\x84";  // ＞
// ◆該当するメッセージはありません◆ (there is no message to show)
constexpr std::string_view kNoMessageNotice =
    "\x81\x9f\x8a\x59\x93\x96\x82\xb7\x82\xe9\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd"
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
// ◆番号01はバイナリーのため、表示出来ません◆ (message 01 is binary and cannot be shown)
constexpr std::string_view kBinaryNotice =
    "\x81\x9f\x94\xd4\x8d\x86\x30\x31\x82\xcd\x83\x6f\x83\x43\x83\x69\x83\x8a\x81\x5b\x82\xcc"
    "\x82\xbd\x82\xdf\x81\x41\x95\x5c\x8e\xa6\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1\x81\x9f";
// The plain layout's terminator line: a space and a backspace.
constexpr std::string_view kTerminator = " \x08";

}  // namespace

// Reads the number first and judges the layout by what follows it: a slash right after the digits
// leaves only the plain layout, a space leads on to the other three. Columns are counted from the
// end of the number or of the spaces after it, while isHeader uses fixed ones.
Layout headerLayout(std::string_view line, std::int32_t& number) {
  std::size_t i = skipSpaces(line, 0);
  if (i > 2)
    return kNoLayout;
  number = readNumber(line, i);
  // readNumber gives 0 for missing digits as well as for zeros, so neither opens a header.
  if (number == 0)
    return kNoLayout;
  if (byteAt(line, i) == '/') {
    // i counts leading spaces and digits together, so the identifier is sought at column 10 or 12,
    // as in isHeader.
    if (identifierAt(line, i + 7) == kSenderIdentifier && (i == 3 || i == 5))
      return kPlainLayout;
    return kNoLayout;
  }
  if (byteAt(line, i) != ' ')
    return kNoLayout;
  std::size_t k = skipSpaces(line, i);
  if (identifierAt(line, k) == kSenderIdentifier)
    return kCompactLayout;
  // With the bracket at column 5 the identifier must stand at 5 + 18 = 23. Once bracket, slash and
  // colon fit, the M layout is no longer tried.
  if (byteAt(line, k) == '[' && byteAt(line, k + 3) == '/' && byteAt(line, k + 12) == ':')
    return identifierAt(line, k + 18) == kSenderIdentifier ? kHLayout : kNoLayout;
  Identifier sender = identifierAt(line, k + 18);
  if (sender == kSenderIdentifier || sender == kCapitalsAndPrompt)
    return kMLayout;
  return kNoLayout;
}

namespace {

// Byte 0x81 (129) sets bit 1 of word 2: 129 / 64 = 2, 129 % 64 = 1. No counted text may be empty,
// since its first byte is read.
void noteFirstBytes(MarkerList& list) {
  list.firstBytes = {};
  for (std::size_t t = 0; t < list.count; ++t) {
    auto byte = static_cast<unsigned char>(list.texts[t][0]);
    list.firstBytes[byte / 64] |= std::uint64_t{1} << (byte % 64);
  }
}

}  // namespace

MarkerList setMarkerList(Layout layoutCode) {
  MarkerList list;
  switch (layoutCode) {
    // The prompt comes first in every list because promptOnly keeps just the first text.
    case kCompactLayout:
      list.texts = {kFullWidthPrompt, "1-1", "1-2", "1-3"};
      list.count = 4;
      break;
    case kHLayout:
      list.texts = {kFullWidthPrompt, "HP>READ NEW", "READ NEW", "HP>", kNoMessageNotice};
      list.count = 5;
      break;
    case kMLayout:
      list.texts = {kFullWidthPrompt, "action:SAV", "MAIL>READ NEW", "MAIL>", kBinaryNotice};
      list.count = 5;
      break;
    case kPlainLayout:
      list.texts = {kFullWidthPrompt, kTerminator};
      list.count = 2;
      break;
    // Any other code leaves the list empty, so markerLineLength returns 0 for every line.
    default:
      break;
  }
  noteFirstBytes(list);
  return list;
}

MarkerList promptOnly(MarkerList list) {
  if (list.count > 1)
    list.count = 1;
  // Without this rebuild, lines opening like a dropped text would still pass mayStartMarker and be
  // compared in vain.
  noteFirstBytes(list);
  return list;
}

MarkerList rewriteMarkerList(Layout layoutCode) {
  MarkerList list = setMarkerList(layoutCode);
  return layoutCode == kPlainLayout ? promptOnly(list) : list;
}

std::size_t markerLineLength(std::string_view line, std::int64_t bytesToEnd,
                             const MarkerList& markers) {
  if (line.empty() || !mayStartMarker(markers, static_cast<unsigned char>(line[0])))
    return 0;
  for (std::size_t t = 0; t < markers.count; ++t) {
    std::string_view text = markers.texts[t];
    // Most lines differ in their first byte; that test is cheap.
    if (line.empty() || line[0] != text[0] || !line.starts_with(text))
      continue;
    std::size_t length = text.size();
    // "HP>" with CR LF gives 3 + 1 + 1 = 5, with a lone CR 4.
    if (byteAt(line, length) == '\r')
      return length + 1 + (byteAt(line, length + 1) == '\n' ? 1 : 0);
    // A 3-byte text passes here with bytesToEnd 3 or 4, not 5. The log's end counts, not the
    // view's, so a window that stops early does not make a marker.
    if (static_cast<std::int64_t>(length) + 1 >= bytesToEnd)
      return length + 1;
  }
  return 0;
}
