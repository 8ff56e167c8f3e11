// libtabulo32.so, loaded with dlopen as a host loads the library, and its entry TABULO.
//
// The library is looked for beside this program, then in the library directory of the build
// or installation (../lib beside it), then wherever the dynamic loader looks. It stays loaded
// while the program runs, as its settings carry over from call to call.
#pragma once

#include <string>
#include <vector>

namespace mesview {

// The paths dlopen is given, in order, for a program in executableDirectory.
std::vector<std::string> tabuloCandidates(const std::string& executableDirectory);

class TabuloLibrary {
 public:
  TabuloLibrary() = default;
  ~TabuloLibrary();
  TabuloLibrary(const TabuloLibrary&) = delete;
  TabuloLibrary& operator=(const TabuloLibrary&) = delete;

  // Loads the library (once); false with error() saying why.
  bool load();
  const std::string& error() const { return error_; }
  const std::string& loadedPath() const { return path_; }

  // Calls TABULO with command in workDirectory (relative names in the command are taken from
  // there, so that no path with a space ever enters a command string split at spaces). What
  // the library writes on standard error is collected into messages, not left on the screen.
  // The return code, or -1 when the call could not be made (error() says why).
  int call(const std::string& command, const std::string& workDirectory, std::string& messages);

 private:
  using Entry = int (*)(const char*);
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
  std::string error_;
  std::string path_;
};

}  // namespace mesview
