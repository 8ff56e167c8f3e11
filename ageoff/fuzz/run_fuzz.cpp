// Fuzzes whole runs of the ager on arbitrary log bytes in each layout: counting, moving,
// rewriting and replacing must finish without a crash and leave no work file behind. A run
// either completes (status 0) or finds that the layout does not fit the log (status 1); then
// the log is exactly as it was and no archive was created.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ageoff/ager.h"
#include "fuzz_support.h"
#include "platform/file.h"

namespace {

using ageoff_fuzz::require;

const std::filesystem::path& workDirectory() {
  static const ageoff_fuzz::WorkDirectory directory("ageoff-run-fuzz-");
  return directory.path;
}

bool holdsWorkFile(const std::filesystem::path& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().ends_with(".work~"))
      return true;
  }
  return false;
}

bool holdsExactly(const std::string& path, std::span<const unsigned char> bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() == bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), text.begin(), [](unsigned char byte, char held) {
           return byte == static_cast<unsigned char>(held);
         });
}

void clearDirectory(const std::filesystem::path& directory) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& directory = workDirectory();
  std::string logPath = (directory / "MES00.LOG").string();
  std::string archivePath = (directory / "MES00.ALL").string();
  // The first byte chooses the keep count; the rest is the log.
  std::string keep = size > 0 ? std::to_string(static_cast<int>(data[0] % 8)) : "0";
  std::span<const unsigned char> log(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  for (std::string_view layout : {"", "H", "M"}) {
    clearDirectory(directory);
    {
      platform::File file;
      require(file.open(logPath, platform::OpenMode::CreateTruncate));
      require(file.writeAll(log));
      require(file.close());
    }
    std::vector<std::string_view> arguments = {logPath, archivePath, "D98/12/01", keep};
    if (!layout.empty())
      arguments.push_back(layout);
    int status = ageoff::runAgeoff(arguments, 0);
    require(status == 0 || status == 1);
    if (status == 1) {
      require(holdsExactly(logPath, log));
      require(!std::filesystem::exists(archivePath));
    }
    require(!holdsWorkFile(directory));
  }
  return 0;
}
