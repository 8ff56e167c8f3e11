// Fuzzes the line tests, the item parser, the switch parser and the configuration key match with
// arbitrary bytes (Shift-JIS lead bytes at the very end too): none may read outside the bytes it
// was given or overflow, whatever the line holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logfold/configuration.h"
#include "logfold/line_recognition.h"
#include "logfold/message_dates.h"
#include "logfold/shift_jis.h"
#include "logfold/thresholds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::int32_t number = 0;
  Layout layout = headerLayout(line, number);
  for (Layout code : {kCompactLayout, kHLayout, kMLayout, kPlainLayout}) {
    isHeader(line, code, number);
    MarkerList markers = setMarkerList(code);
    markerLineLength(line, static_cast<std::int64_t>(size), markers);
    markerLineLength(line, static_cast<std::int64_t>(size) + 1000, markers);
    AgeWindow window = setAgeWindow({1998, 3, 2}, static_cast<std::int32_t>(size * 37));
    MessageDate date;
    findMessageDate(line, code, window, date);
  }
  (void)layout;
  ThresholdSet thresholds;
  ItemStyle style = ItemStyle::Undecided;
  std::size_t offset = 0;
  for (int position = 1; offset < size; ++position) {
    if (parseThresholdItem(line, offset, position, style, thresholds, offset) != ItemFound::item)
      break;
  }
  parseSwitch(line);
  // The bytes up to the first "=" as a key, the whole input as a configuration line.
  std::string_view key = line.substr(0, line.find('='));
  std::size_t valueOffset = 0;
  matchConfigKey(line, key, valueOffset);
  matchConfigKey(key, line, valueOffset);
  upperCaseSingleBytes(line);
  findSingleByte(line, '\\');
  return 0;
}
