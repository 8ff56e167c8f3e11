// Fuzzes the counting pass and the layout survey of every layout on arbitrary log bytes,
// passages included: both must read any log to its end, the pass count no more old messages
// than messages, and write passage files only into the archive's directory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ageoff/counting_pass.h"
#include "ageoff/layout_survey.h"
#include "ageoff/log_reader.h"
#include "ageoff/settings.h"
#include "fuzz_support.h"
#include "platform/file.h"

namespace {

using ageoff_fuzz::require;

const std::filesystem::path& workDirectory() {
  static const ageoff_fuzz::WorkDirectory directory("ageoff-fuzz-", "archive");
  return directory.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& directory = workDirectory();
  std::string logPath = (directory / "MES00.LOG").string();
  {
    platform::File log;
    require(log.open(logPath, platform::OpenMode::CreateTruncate));
    require(log.writeAll(std::span<const unsigned char>(data, size)));
    require(log.close());
  }
  for (ageoff::Layout layout : {ageoff::Layout::plain, ageoff::Layout::h, ageoff::Layout::m}) {
    ageoff::RunSettings settings;
    settings.layout = layout;
    settings.threshold = size > 0 ? static_cast<std::int64_t>(data[0]) * 150 : 0;
    ageoff::LogReader log;
    require(ageoff::openLog(log, logPath));
    ageoff::PassageState passages;
    passages.archiveDirectory = (directory / "archive").string() + "/";
    ageoff::MessageCount count = ageoff::countMessages(log, settings, passages);
    require(log.endFlag);
    require(count.oldRun >= 0 && count.oldRun <= count.messages);
    require(!passages.open);

    // The survey of the layouts reads any log to its end too, and never finds more message
    // starts on dropped lines than in the whole log.
    ageoff::LogReader surveyed;
    require(ageoff::openLog(surveyed, logPath));
    ageoff::LayoutSurvey survey = ageoff::surveyLog(surveyed, layout);
    require(surveyed.endFlag);
    for (std::size_t kind = 0; kind < ageoff::kSurveyLayouts; ++kind)
      require(survey.dropped[kind] >= 0 &&
              survey.dropped[kind] <= survey.starts[kind] + survey.plainStartsWithDate);
    ageoff::LayoutVerdict verdict = ageoff::judgeLayout(survey);
    require((verdict == ageoff::LayoutVerdict::nothingToDo) == !survey.hasText);

    // The survey and the count in one reading, which passes over lines it need not look at,
    // find what each finds in a reading of its own.
    ageoff::LogReader once;
    require(ageoff::openLog(once, logPath));
    ageoff::SurveyedCount both = ageoff::surveyAndCount(once, settings);
    require(once.endFlag);
    require(both.count.messages == count.messages && both.count.oldRun == count.oldRun);
    require(both.survey.starts == survey.starts && both.survey.dropped == survey.dropped);
    require(both.survey.plainStartsWithDate == survey.plainStartsWithDate &&
            both.survey.plainEnded == survey.plainEnded &&
            both.survey.looseTerminators == survey.looseTerminators &&
            both.survey.hasText == survey.hasText);
  }
  // Every passage file lies in the archive directory; nothing else appeared beside the log.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    require(name == "MES00.LOG" || name == "archive");
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory / "archive")) {
    require(entry.path().extension() == ".NPB");
    std::filesystem::remove(entry.path(), error);
  }
  return 0;
}
