// The fixed texts mescopy writes on standard error, and its exit statuses.
#pragma once

namespace mescopy {

enum class Message {
  CantOpenTitleFile,
  CantOpenMesFile,
  CantOpenNewMesFile,
  CantOpenDataFile,
  CantReadTitleFile,
  CantReadMesFile,
  CantWriteNewMesFile,
  CantReadDataFile,
  Usage,
};

// A file cannot be opened, the command line is incomplete, or a switch letter is unknown.
inline constexpr int kStatusCantStart = 3;
// Reading an input or writing the New MES File failed during the run.
inline constexpr int kStatusInputOutput = 4;

// Writes the message and its line end (CR LF) on standard error.
void report(Message message);

}  // namespace mescopy
