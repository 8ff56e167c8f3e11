// Fuzzes the line recognisers and the date comparison on arbitrary bytes: no input may crash
// them, and the header kinds must agree with the templates they are built from.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ageoff/dates.h"
#include "ageoff/templates.h"
#include "ageoff/tests/template_reading.h"

namespace {

void require(bool condition) {
  if (!condition)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const unsigned char> line(data, size);
  using namespace ageoff;

  ageoff::MHeader kind = classifyMHeader(line);
  bool dated = matchTemplate(line, kMHeaderDated) || matchTemplate(line, kMHeaderForwarded);
  bool undated = matchTemplate(line, kMHeaderShort) || matchTemplate(line, kMHeaderMonthDay);
  require((kind == MHeader::dated) == dated);
  require((kind == MHeader::undated) == (!dated && undated));
  if (matchTemplate(line, kMHeaderForwarded))
    require(matchTemplate(line, kMHeaderShort));
  require(isHHeader(line) == matchTemplate(line, kHHeader));

  // The input split in two: a template of its own and a line to match it against.
  if (size > 0) {
    std::size_t cut = data[0] % size;
    std::string_view pattern(reinterpret_cast<const char*>(data), cut);
    std::span<const unsigned char> rest = line.subspan(cut);
    if (matchTemplate(rest, pattern))
      require(rest.size() >= pattern.size());
  }

  // A date text against thresholds anywhere in a signed 32-bit range, and the same date
  // against its own day number.
  std::int64_t threshold = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) threshold = threshold * 256 + data[i];
  threshold -= 2147483648LL;
  std::span<const unsigned char> date = line.subspan(size < 4 ? size : 4);
  compareDate(date, threshold);
  compareDate(date, -threshold);
  DateOrder own = compareDate(date, dayNumberOfText(date));
  (void)own;
  return 0;
}
