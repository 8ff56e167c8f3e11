// What markmove says on standard error when it cannot do its work, and its exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "platform/long_options.h"
#include "platform/safe_rewrite.h"

namespace markmove {

// The exit statuses (the long options answer with platform/long_options.h's statuses).
// The marked list is complete.
inline constexpr int kStatusSuccess = 0;
// A file cannot be opened, read or written.
inline constexpr int kStatusFileFailed = 1;
// Too few arguments, a switch other than -M or -R, or an unknown long option.
inline constexpr int kStatusBadCommandLine = 2;
// The source data does not fit the lists: it gives no target index for a marked line of the
// source list, or names target lines that the target list does not have.
inline constexpr int kStatusSourceMismatch = 3;

enum class Message {
  Usage,
  UnknownMode,
  NoRecord,
  NoTargetIndex,
  OutputIsSource,
};

// The answer to --help: the synopsis, a line about each switch and argument, and an example.
inline constexpr std::string_view kSynopsis =
    "usage: markmove -M|-R SourceList SourceData TargetList [OutputList]\n"
    "       markmove --help | --version\n"
    "  carries the marks of a thread list over to another list of its messages\n"
    "  -M             TargetList is a header list (mark in column 8)\n"
    "  -R             TargetList has its mark in column 0\n"
    "  SourceList     the marked thread list\n"
    "  SourceData     the data file threadix wrote with it\n"
    "  OutputList     the marked copy of TargetList; without it, standard output\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "example: markmove -M MES00.THR MES00.THD MES00.LST MARKED.LST\n";
inline constexpr platform::ProgramDescription kProgramDescription = {"markmove", "1.0", kSynopsis};

// Writes "markmove: <text>" and CR LF on standard error; `detail` is a file name or a line
// number, as the message needs.
void report(Message message, const std::string& detail = "");
// Source data that names target lines the target list does not have: "markmove: <data> was
// made for another version of <target>; make the lists again" and CR LF.
void reportListDoesNotFit(const std::string& dataPath, const std::string& targetPath);
// A refusal or failure of the safe rewrite: "markmove: <path>: <reason>" and CR LF.
void reportFile(platform::GuardError error, const std::string& path, int systemError = 0);
// A file that cannot be opened, read or written, with the system's reason: "markmove: <path>:
// <reason>", "markmove: <path>: cannot be read: <reason>", "markmove: <path>: cannot be
// written: <reason>"; each with CR LF.
void reportSystem(const std::string& path, int systemError);
void reportCannotRead(const std::string& path, int systemError);
void reportCannotWrite(const std::string& path, int systemError);

}  // namespace markmove
