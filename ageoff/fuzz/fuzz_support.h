// What the ager's fuzz targets share: a check that stops the fuzzer, and a directory of the
// process's own, removed again when the fuzzer exits.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace ageoff_fuzz {

inline void require(bool condition) {
  if (!condition)
    __builtin_trap();
}

struct WorkDirectory {
  std::filesystem::path path;
  // A fresh directory named prefix and a random number, with an optional subdirectory.
  explicit WorkDirectory(const std::string& prefix, const std::string& subdirectory = "")
      : path(std::filesystem::temp_directory_path() /
             (prefix + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path / subdirectory);
  }
  ~WorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace ageoff_fuzz
