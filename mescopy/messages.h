// The fixed texts mescopy writes on standard error, and its exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "platform/long_options.h"
#include "platform/safe_rewrite.h"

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
  // The refusals below name a file (the detail of reportAbout).
  NewMesFileIsAList,   // the New MES File is the Title File or the Data File
  CopyIntoTheMesFile,  // action C with the MES File as the New MES File
  MesFileReplaced,     // the MES File was replaced while the run waited for its lock
  CutBackFailed,       // an appended file could not be cut back after a failure
};

// The exit statuses (the long options answer with platform/long_options.h's statuses).
// The New MES File is complete (or, for a copy of nothing, was not made).
inline constexpr int kStatusSuccess = 0;
// A file cannot be opened or is refused, the lists do not fit the MES File, the command line is
// incomplete, or a switch letter is unknown: nothing was written.
inline constexpr int kStatusCantStart = 3;
// Reading an input or writing the New MES File failed during the run.
inline constexpr int kStatusInputOutput = 4;

// The answer to --help (status 0): the synopsis, a line about each letter and argument, and an
// example; any other long option is refused with it and status 2.
inline constexpr std::string_view kSynopsis =
    "usage: mescopy -XY TitleFile MESFile [NewMESFile [DataFile]]\n"
    "       mescopy --help | --version\n"
    "  X: C           append the messages marked C to NewMESFile (again each run)\n"
    "     D           write MESFile without the messages marked D to NewMESFile\n"
    "  Y: N           TitleFile is a header list (mark in column 8)\n"
    "     T           TitleFile is a thread list (mark in column 0), with DataFile\n"
    "     C           like T, and each marked message takes its replies along\n"
    "  NewMESFile     the output; without it, standard output\n"
    "  DataFile       the data file threadix wrote with the thread list (T and C)\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "example: mescopy -CC MES00.THR MES00.LOG SAVED.LOG MES00.THD\n";
inline constexpr platform::ProgramDescription kProgramDescription = {"mescopy", "1.0", kSynopsis};

// Writes the message and its line end (CR LF) on standard error.
void report(Message message);
// Writes "mescopy: <path>: <text>" and CR LF on standard error.
void reportAbout(Message message, const std::string& path, int systemError = 0);
// A list whose offsets do not fit the MES File: "mescopy: <list> was made for another version
// of <mes>; make the lists again" and CR LF.
void reportListDoesNotFit(const std::string& listPath, const std::string& mesPath);
// A refusal or failure of the safe rewrite, naming the file and the reason.
void reportFile(platform::GuardError error, const std::string& path, int systemError = 0);

// The plain-words lines that follow a numbered text, naming the file and the system's reason:
// "mescopy: <path>: <reason>" (a file that cannot be opened), "mescopy: <path>: cannot be
// read: <reason>" ("it ended early" without a reason from the system), "mescopy: <path>:
// cannot be written: <reason>"; each with CR LF.
void reportSystem(const std::string& path, int systemError);
void reportCannotRead(const std::string& path, int systemError);
void reportCannotWrite(const std::string& path, int systemError);
// A switch whose action or selection letter is unknown: "mescopy: switch "<text>": ...".
void reportUnknownSwitch(const std::string& switchText);

}  // namespace mescopy
